// The MFC subset's application object and module state. Each module links
// its own copy of the subset, so each has its own state: the application that
// the module's DllMain starts and stops, and the module's handles.
#pragma once

#include <atomic>

#include "afx.h"

class CWinApp;

struct AFX_MODULE_STATE {
  CWinApp* m_pCurrentWinApp;
  // Set by DllMain; until then the handle functions answer zel::ThisModule().
  HINSTANCE m_hCurrentInstanceHandle;
  HINSTANCE m_hCurrentResourceHandle;
  LPCWSTR m_lpszCurrentAppName;
  // Outstanding objects that keep the module loaded (AfxOleLockApp).
  std::atomic<LONG> m_nObjectCount;
};

// This module's state.
AFX_MODULE_STATE* AfxGetStaticModuleState();
// The state that AFX_MANAGE_STATE made current for this thread, else this
// module's.
AFX_MODULE_STATE* AfxGetModuleState();

// Makes a module state current for the thread for its scope and restores the
// previous one after.
class AFX_MAINTAIN_STATE2 {
 public:
  explicit AFX_MAINTAIN_STATE2(AFX_MODULE_STATE* state) noexcept;
  ~AFX_MAINTAIN_STATE2();
  AFX_MAINTAIN_STATE2(const AFX_MAINTAIN_STATE2&) = delete;
  AFX_MAINTAIN_STATE2& operator=(const AFX_MAINTAIN_STATE2&) = delete;

 private:
  AFX_MODULE_STATE* m_pPrevModuleState;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE2 _ctlState(p)

// The module's one application object (a global); constructing it registers
// it as AfxGetApp(). DllMain sets m_hInstance and runs InitInstance on load
// and ExitInstance on unload.
class CWinApp {
 public:
  explicit CWinApp(LPCWSTR lpszAppName = nullptr);
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  // FALSE fails the module's load.
  virtual BOOL InitInstance();
  virtual int ExitInstance();

  HINSTANCE m_hInstance = nullptr;
  LPCWSTR m_pszAppName;  // null when the constructor had no name

 private:
  CString m_appName;
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();

// S_OK when the module's MFC has no outstanding objects, else S_FALSE. The
// count moves only with AfxOleLockApp / AfxOleUnlockApp (MFC declares them in
// afxdisp.h), so it stays 0 unless a caller locks the module.
HRESULT AfxDllCanUnloadNow();
void AfxOleLockApp();
void AfxOleUnlockApp();

// Windows, dialogs and their message maps. A CWnd wraps a window handle; a
// window that a CWnd object has subclassed (a dialog from DoModal, a
// control through SubclassDlgItem) sends its messages through the object's
// message map, else to the window's own procedure. The dispatch follows
// MFC's: WM_COMMAND goes to the entries of ON_COMMAND, ON_BN_CLICKED and the
// range macros, other messages to their ON_WM_ and ON_MESSAGE entries;
// what no entry takes goes to the window's procedure as before (Default).

#define afx_msg

class CCmdTarget;
class CDataExchange;
class CMenu;
class CWnd;

typedef void (CCmdTarget::*AFX_PMSG)();

// The handler's signature, so that dispatch calls it with its own arguments.
enum AfxSig : UINT_PTR {
  AfxSig_end = 0,
  AfxSig_vv,   // void (): a command or a control notification
  AfxSig_vw,   // void (UINT id): a command range
  AfxSig_vbw,  // void (BOOL, UINT): WM_SHOWWINDOW
  AfxSig_lwl,  // LRESULT (WPARAM, LPARAM): ON_MESSAGE
};

// The handler, in the member that its signature names.
union AFX_MSGMAP_HANDLER {
  AFX_PMSG pfn;
  void (CCmdTarget::*pfn_vw)(UINT);
  void (CWnd::*pfn_vbw)(BOOL, UINT);
  LRESULT (CWnd::*pfn_lwl)(WPARAM, LPARAM);
};

struct AFX_MSGMAP_ENTRY {
  UINT nMessage;
  UINT nCode;  // the control notification code (BN_CLICKED ...), 0 for a plain command
  UINT nID;
  UINT nLastID;
  UINT_PTR nSig;
  AFX_MSGMAP_HANDLER handler;
};

struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                   \
 protected:                                     \
  static const AFX_MSGMAP* GetThisMessageMap(); \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                      \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
    using ThisClass [[maybe_unused]] = theClass;                                    \
    using TheBaseClass = baseClass;                                                 \
    static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP()                                                                       \
  {                                                                                             \
    0, 0, 0, 0, AfxSig_end, { nullptr }                                                         \
  }                                                                                             \
  }                                                                                             \
  ;                                                                                             \
  static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
  return &messageMap;                                                                           \
  }

#define ON_COMMAND(id, memberFxn) \
  {WM_COMMAND, 0, (WORD)(id), (WORD)(id), AfxSig_vv, {.pfn = static_cast<AFX_PMSG>(memberFxn)}},
#define ON_CONTROL(wNotifyCode, id, memberFxn) \
  {WM_COMMAND, (WORD)(wNotifyCode), (WORD)(id), (WORD)(id), AfxSig_vv, {.pfn = static_cast<AFX_PMSG>(memberFxn)}},
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  {WM_COMMAND,     0,         (WORD)(id),       \
   (WORD)(idLast), AfxSig_vw, {.pfn_vw = static_cast<void (CCmdTarget::*)(UINT)>(memberFxn)}},
#define ON_CONTROL_RANGE(wNotifyCode, id, idLast, memberFxn) \
  {WM_COMMAND,     (WORD)(wNotifyCode), (WORD)(id),          \
   (WORD)(idLast), AfxSig_vw,           {.pfn_vw = static_cast<void (CCmdTarget::*)(UINT)>(memberFxn)}},
#define ON_MESSAGE(message, memberFxn) \
  {message, 0, 0, 0, AfxSig_lwl, {.pfn_lwl = static_cast<LRESULT (CWnd::*)(WPARAM, LPARAM)>(memberFxn)}},
#define ON_WM_SHOWWINDOW() \
  {WM_SHOWWINDOW, 0, 0, 0, AfxSig_vbw, {.pfn_vbw = static_cast<void (CWnd::*)(BOOL, UINT)>(&ThisClass::OnShowWindow)}},

// The root of the message maps.
class CCmdTarget {
 public:
  CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;
  virtual ~CCmdTarget() = default;

  // Runs the handler of a command (WM_COMMAND's id and notification code);
  // FALSE when no entry of the map takes it.
  virtual BOOL OnCmdMsg(UINT nID, int nCode);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
};

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  ~CWnd() override;

  HWND m_hWnd = nullptr;

  operator HWND() const { return m_hWnd; }
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object that has the window, else a temporary wrapper that the module
  // frees when a modal dialog ends after the window has gone. Null for null.
  static CWnd* FromHandle(HWND hWnd);
  // The object attached to the window, or null.
  static CWnd* FromHandlePermanent(HWND hWnd);

  // Ties the window to this object (FromHandle answers it), without its
  // messages; Detach undoes it.
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  // Attaches and routes the window's messages through this object's map.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  void SetWindowText(LPCWSTR lpszString);
  int GetWindowText(LPWSTR lpszStringBuf, int nMaxCount) const;
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const;
  BOOL ShowWindow(int nCmdShow);
  BOOL EnableWindow(BOOL bEnable = TRUE);
  BOOL IsWindowEnabled() const;
  BOOL IsWindowVisible() const;
  DWORD GetStyle() const;
  // The window that had the focus before, as a CWnd (see FromHandle).
  CWnd* SetFocus();
  static CWnd* GetFocus();
  CWnd* GetParent() const;
  int GetDlgCtrlID() const;

  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  void GetWindowRect(LPRECT lpRect) const;
  void GetClientRect(LPRECT lpRect) const;
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE);
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE);
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
  void ScreenToClient(LPPOINT lpPoint) const;
  void ScreenToClient(LPRECT lpRect) const;
  void ClientToScreen(LPPOINT lpPoint) const;
  void ClientToScreen(LPRECT lpRect) const;

  // The window's system menu (a temporary CMenu), or null without one.
  CMenu* GetSystemMenu(BOOL bRevert) const;

  // The dialog item by id (see FromHandle), or null.
  CWnd* GetDlgItem(int nID) const;
  void SetDlgItemText(int nID, LPCWSTR lpszString);
  int GetDlgItemText(int nID, CString& rString) const;
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
  void CheckDlgButton(int nIDButton, UINT nCheck);
  UINT IsDlgButtonChecked(int nIDButton) const;
  void CheckRadioButton(int nIDFirstButton, int nIDLastButton, int nIDCheckButton);

  // Moves data between the members and the controls through
  // DoDataExchange: TRUE to the members, FALSE to the controls.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

  // The procedure of a subclassed window: the message map, then Default.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // The window's procedure from before the subclassing.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // DefWindowProc for the message being handled.
  LRESULT Default();
  // After the window's last message; the object is detached by then.
  virtual void PostNcDestroy() {}

  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);

  static const AFX_MSGMAP* GetThisMessageMap();
  const AFX_MSGMAP* GetMessageMap() const override;

 private:
  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  struct CurrentMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
  };
  friend void AfxFreeDeadTemporaries();
  WNDPROC m_pfnSuper = nullptr;
  bool m_bAttached = false;
  CurrentMessage m_current{};
};

// Frees the temporary CWnd and CMenu wrappers whose windows and menus are
// gone; CDialog::DoModal calls it when a dialog ends.
void AfxFreeDeadTemporaries();

// The procedure of every window that a CWnd object subclassed.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

class CMenu {
 public:
  HMENU m_hMenu = nullptr;

  operator HMENU() const { return m_hMenu; }
  // A temporary wrapper, freed as CWnd::FromHandle's are.
  static CMenu* FromHandle(HMENU hMenu);

  UINT EnableMenuItem(UINT nIDEnableItem, UINT nEnable);
  UINT GetMenuState(UINT nID, UINT nFlags) const;
};

// The state of one UpdateData pass.
class CDataExchange {
 public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

  BOOL m_bSaveAndValidate;  // TRUE: controls to members
  CWnd* m_pDlgWnd;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// A check box: BST_UNCHECKED, BST_CHECKED or BST_INDETERMINATE.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// A group of radio buttons from nIDC on (to the next WS_GROUP control): the
// index of the checked one, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);

// A modal dialog from the dialog template of the module's resources.
class CDialog : public CWnd {
 public:
  CDialog() = default;
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

  // Runs the dialog; the value EndDialog gave, or -1 when it could not be
  // shown (no template, no window). Without a parent the thread's active
  // window owns it, as MFC takes it.
  virtual INT_PTR DoModal();
  // Moves the members into the controls (UpdateData(FALSE)); TRUE lets the
  // system focus the first control.
  virtual BOOL OnInitDialog();
  void EndDialog(int nResult);
  void SetDefID(UINT nID);
  DWORD GetDefID() const;

 protected:
  // IDOK: the controls into the members, then EndDialog(IDOK).
  virtual void OnOK();
  // IDCANCEL (Esc, the close box): EndDialog(IDCANCEL).
  virtual void OnCancel();

  LPCWSTR m_lpszTemplateName = nullptr;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd = nullptr;

  DECLARE_MESSAGE_MAP()

 private:
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
};

// The dialog procedure of CDialog: WM_INITDIALOG subclasses the window and
// runs OnInitDialog; everything else goes through AfxWndProc.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
