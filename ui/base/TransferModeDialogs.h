// The questions whether new components are handed over to the PDM now: on
// save (CTransferModeDialog) and after the host's copy, mirror, place and
// assembly-copy commands (CTransferCopyModeDialog). OK and Always both end
// with IDOK, Always also leaves IsAlways true; Cancel, Esc and the close box
// end with IDCANCEL. The dialogs only collect the answer: what Always means
// for later questions is stored by their callers, in the PDM configuration.
#pragma once

#include <afxwin.h>

class CTransferModeDialog : public CDialog {
 public:
  explicit CTransferModeDialog(CWnd* pParent = nullptr);
  ~CTransferModeDialog() override;

  virtual BOOL IsAlways() const;

  // 2 OK (also until the dialog ends), 1 Always, 0 Cancel.
  int m_nChoice = 2;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  // Also Esc and the close box.
  void OnCancel() override;
  afx_msg void OnAlways();

  DECLARE_MESSAGE_MAP()
};

class CTransferCopyModeDialog : public CDialog {
 public:
  explicit CTransferCopyModeDialog(CWnd* pParent = nullptr);
  ~CTransferCopyModeDialog() override;

  virtual BOOL IsAlways() const;

  // 2 OK (also until the dialog ends), 1 Always, 0 Cancel.
  int m_nChoice = 2;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnTransferNow();
  afx_msg void OnAlways();
  // Also Esc and the close box.
  afx_msg void OnDontTransfer();

  DECLARE_MESSAGE_MAP()
};
