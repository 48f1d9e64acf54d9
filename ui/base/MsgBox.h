// The add-in's message box: a text and up to four push buttons labelled by
// PDM messages. The caller sets the labels (0 hides a button), the default
// button and the choice that closing the box counts as, shows the box and
// reads the choice afterwards.
#pragma once

#include <afxwin.h>

class CMsgBox : public CDialog {
 public:
  static constexpr int kButtons = 4;

  explicit CMsgBox(CWnd* pParent = nullptr);
  ~CMsgBox() override;

  // The text; the first label goes to the second button (choice 1), the
  // second label to the third (choice 2); the outer two stay hidden.
  void SetTwoButtonMessage(const CString& text, UINT firstLabel, UINT secondLabel);
  void SetFourButtonMessage(const CString& text, UINT label1, UINT label2, UINT label3, UINT label4);
  // IDYES when the choice is 1, else IDNO.
  int GetAnswer() const;

  CString m_strText;
  // Per button, in the order of m_nButtonIds: its label's message number.
  UINT m_nButtonTextIds[kButtons] = {0, 0, 0, 0};
  UINT m_nButtonIds[kButtons];
  // An index into the two arrays.
  int m_nDefaultButton = 1;
  // The choice that Esc and the close box give.
  int m_nCancelChoice = 1;
  // After the box: the index of the button clicked, or the cancel choice.
  int m_nChoice = 1;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override;
  afx_msg void OnButton(UINT id);

  DECLARE_MESSAGE_MAP()
};
