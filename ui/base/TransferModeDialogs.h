// The questions whether new components are handed over to the PDM now: on
// save (CTransferModeDialog) and after the host's copy, mirror, place and
// assembly-copy commands (CTransferCopyModeDialog). OK and Always both end
// with IDOK, Always also leaves IsAlways true; Cancel ends with IDCANCEL.
#pragma once

#include <afxwin.h>

class CTransferModeDialog {
 public:
  explicit CTransferModeDialog(CWnd* pParent = nullptr);
  INT_PTR DoModal();
  BOOL IsAlways() const { return m_nChoice == 1; }

  // 2 OK, 1 Always, 0 Cancel.
  int m_nChoice = 2;
};

class CTransferCopyModeDialog {
 public:
  explicit CTransferCopyModeDialog(CWnd* pParent = nullptr);
  INT_PTR DoModal();
  BOOL IsAlways() const { return m_nChoice == 1; }

  int m_nChoice = 2;
};
