// The question, while a drawing with DWF markups is active, whether the
// designer loads a markup or opens a host document. With the apply-to-all
// box ticked the answer stands for the rest of the session; Escape and the
// close box store nothing.
#pragma once

#include <afxwin.h>

class CPreOpenFileDialog : public CDialog {
 public:
  explicit CPreOpenFileDialog(CWnd* pParent = nullptr);

  // After IDOK: 1 when the markup button ended the dialog.
  int IsMarkup() const { return m_bMarkup; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override;
  afx_msg void OnHostDocument();
  afx_msg void OnMarkup();

  DECLARE_MESSAGE_MAP()

 private:
  void StoreChoice(int choice);

  int m_bMarkup = 0;
  int m_bApplyToAll = 1;
};
