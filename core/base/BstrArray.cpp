/*
 * Moves gathered BSTRs into a SAFEARRAY and gives locked access to an array's strings. One pointer
 * holds either a built or a wrapped array, and a flag tells Clear whether to destroy it. A
 * non-null data pointer means the array is locked, so that Clear unlocks it exactly once.
 */
#include "core/base/BstrArray.h"

void CBstrArray::Wrap(SAFEARRAY* hostArray) {
  Clear();
  m_pArray = hostArray;
  m_bOwnsArray = false;
}

SAFEARRAY* CBstrArray::GetSafeArray() {
  if (m_pArray != nullptr) return m_pArray;
  // With no strings the array still gets one element, a null BSTR.
  const auto elements = static_cast<ULONG>(m_strings.empty() ? 1 : m_strings.size());
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, elements);
  if (array == nullptr) return nullptr;
  m_pArray = array;
  m_bOwnsArray = true;
  if (FAILED(SafeArrayAccessData(array, &m_pData))) {
    m_pData = nullptr;
    for (BSTR text : m_strings) SysFreeString(text);
    m_strings.clear();
    return array;
  }
  auto* slots = static_cast<BSTR*>(m_pData);
  for (std::size_t i = 0; i < m_strings.size(); ++i) slots[i] = m_strings[i];
  // The array holds them now.
  m_strings.clear();
  return array;
}

BSTR* CBstrArray::LockStrings(LONG& count) {
  count = 0;
  if (m_pArray == nullptr || SafeArrayGetDim(m_pArray) != 1) return nullptr;
  VARTYPE type = VT_EMPTY;
  if (FAILED(SafeArrayGetVartype(m_pArray, &type)) || type != VT_BSTR) return nullptr;
  LONG lower = 0;
  LONG upper = -1;
  if (FAILED(SafeArrayGetLBound(m_pArray, 1, &lower)) || FAILED(SafeArrayGetUBound(m_pArray, 1, &upper)))
    return nullptr;
  if (m_pData == nullptr && FAILED(SafeArrayAccessData(m_pArray, &m_pData))) {
    m_pData = nullptr;
    return nullptr;
  }
  // Both bounds are inclusive: 1 to 3 counts 3, an empty array's 0 to -1 counts 0.
  count = upper >= lower ? upper - lower + 1 : 0;
  return static_cast<BSTR*>(m_pData);
}

void CBstrArray::Clear() {
  // SafeArrayDestroy refuses a locked array, so the unlock comes first.
  if (m_pArray != nullptr && m_pData != nullptr) SafeArrayUnaccessData(m_pArray);
  if (m_pArray != nullptr && m_bOwnsArray) SafeArrayDestroy(m_pArray);
  m_pArray = nullptr;
  m_bOwnsArray = true;
  m_pData = nullptr;
  for (BSTR text : m_strings) SysFreeString(text);
  m_strings.clear();
}
