// The question before a PDM file dialog replaces the host's: the PDM's
// dialog (513) or the host's (514); Cancel, Escape and the close box end it
// with IDCANCEL. The don't-show box, with either button, stops the question
// for the rest of the session: the PDM's dialog is used from then on.
#pragma once

#include <afxwin.h>

class CPreFileDialog : public CDialog {
 public:
  explicit CPreFileDialog(CWnd* pParent = nullptr);

  // The message number of the question, set before DoModal.
  int m_nMessageId = 0;
  // After IDOK: the handling code chosen.
  int GetResult() const { return m_nResult; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnPdmDialog();
  afx_msg void OnHostDialog();

  DECLARE_MESSAGE_MAP()

 private:
  void Choose(int handlingCode);

  int m_bDontShow = 0;
  int m_nResult = 0;
};
