// The level-of-detail representation in which an assembly is opened or
// placed: the names offered ("Master" alone when none are given), the
// current one preselected, and whether to ask again, which is written to
// the PDM configuration at OK.
#pragma once

#include <afxwin.h>

#include <vector>

#include "core/kernel/UpperTierLinks.h"

class CLODDialog : public CDialog {
 public:
  explicit CLODDialog(CWnd* pParent = nullptr);

  // Set by the caller before DoModal: the names may be null.
  CString m_strKey;
  const std::vector<CString>* m_pNames = nullptr;
  CString m_strCurrent;

  // After IDOK: the name chosen, empty when none was.
  const CString& GetSelectedLOD() const { return m_strSelected; }

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  int m_bDontShow = 0;
  CString m_strSelected;
};

// The core's level-of-detail choice through this dialog, without a parent
// window; the file-dialog sink hands it in while it lives.
class CLODDialogChoice final : public ILevelOfDetailChoiceLink {
 public:
  INT_PTR ChooseLevelOfDetail(const CString& key, const std::vector<CString>& names, const CString& current,
                              CString& chosen) override;
};
