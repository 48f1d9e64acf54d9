/*
 * Builds the single object holding the product texts on the first request and hands it to the
 * destroyer.
 */
#include "core/base/ProductInfo.h"

CProductInfo* CProductInfo::m_pInstance = nullptr;

CProductInfo::CProductInfo()
    : m_strProductWord(L"Velstrom"),
      m_strFullProductName(L"Brovane Velstrom Professional"),
      m_strProductName(L"Velstrom Professional") {}

CProductInfo* CProductInfo::GetInstance() {
  if (m_pInstance == nullptr) {
    m_pInstance = new CProductInfo;
    m_Destroyer.SetObject(m_pInstance);
  }
  return m_pInstance;
}
