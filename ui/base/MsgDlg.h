// The prompt dialog: a yes/no question whose lower part, opened by an
// expander, chooses how often the prompt comes again. The choice and the
// answer go into the settings (and from there to the PDM configuration) at
// once; the caller takes the answer from the settings, not from the dialog.
// Kind 0 is the reservation message, kind 2 the prompt before properties are
// updated from the PDM.
#pragma once

#include <afxwin.h>

class CMsgDlg : public CDialog {
 public:
  static constexpr UINT kReservationPrompt = 0;
  static constexpr UINT kPropertyUpdatePrompt = 2;

  explicit CMsgDlg(CWnd* pParent = nullptr);
  ~CMsgDlg() override;

  // The kind, the prompt's text and the message numbers of the yes and no
  // buttons' labels.
  void SetPrompt(UINT kind, const CString& text, UINT yesLabel, UINT noLabel);

 protected:
  BOOL OnInitDialog() override;
  // Esc, and the close box where the prompt has one.
  void OnCancel() override;
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnYes();
  afx_msg void OnNo();
  afx_msg void OnExpand();
  afx_msg void OnPromptMode(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  // Stores the answer and arms the prompt again only while it is to be shown
  // every time.
  void StoreAnswer(int answer);
  void StorePromptMode();

  CString m_strExpanderCaption = L"<< Prompts >>";
  int m_bExpanded = 0;
  int m_nPromptMode = 0;
  RECT m_rectDialog{};
  int m_nLowerPartHeight = 0;
  UINT m_nKind = 0;
  UINT m_nYesLabel = 0;
  UINT m_nNoLabel = 0;
  CString m_strPrompt;
};
