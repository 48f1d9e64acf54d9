// The question, before a component is placed through its named constraints
// (its Joinpins), whether the host is to connect it through them, and
// whether to ask again. OK stores both choices in the settings' memory;
// Escape and the close box change nothing. Its callers read the settings
// afterwards, whatever the dialog returned.
#pragma once

#include <afxwin.h>

class CUseJoinpinsDialog : public CDialog {
 public:
  explicit CUseJoinpinsDialog(CWnd* pParent = nullptr);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  int m_bDontShow = 0;
  int m_bUseJoinpins = 0;
};
