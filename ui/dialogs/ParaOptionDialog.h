// How a spreadsheet chosen in the PDM is inserted: linked or embedded, and
// from which start cell. It starts from the last choice, which OK keeps in
// the settings' memory for the next spreadsheet.
#pragma once

#include <afxwin.h>

class CParaOptionDialog : public CDialog {
 public:
  static constexpr int kLink = 0;
  static constexpr int kEmbed = 1;

  explicit CParaOptionDialog(CWnd* pParent = nullptr);

  int GetLinkMode() const { return m_nLinkMode; }
  const CString& GetStartCell() const { return m_strStartCell; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  afx_msg void OnModeClicked(UINT id);

  DECLARE_MESSAGE_MAP()

 private:
  int m_nLinkMode = kLink;
  CString m_strStartCell;
};
