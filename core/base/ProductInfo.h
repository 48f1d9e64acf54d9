// The three product texts from which titles, captions, internal
// user-interface names and a few log and status texts are built. Immutable;
// created at load by the first product-title constant.
#pragma once

#include <afxstr.h>

#include "core/base/Destroyer.h"

class CProductInfo {
 public:
  static CProductInfo* GetInstance();

  void GetProductWord(CString& text) const { text = m_strProductWord; }
  void GetFullProductName(CString& text) const { text = m_strFullProductName; }
  void GetProductName(CString& text) const { text = m_strProductName; }

  static CProductInfo* m_pInstance;
  static Destroyer<CProductInfo> m_Destroyer;

 private:
  friend class Destroyer<CProductInfo>;
  CProductInfo();
  ~CProductInfo() = default;

  const CString m_strProductWord;
  const CString m_strFullProductName;
  const CString m_strProductName;
};
