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
