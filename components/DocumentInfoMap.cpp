#include "components/DocumentInfoMap.h"

#include <tuple>
#include <utility>

DocumentInfo::SecondaryKeyMap DocumentInfo::GetSecondaryDocumentKeys() const { return m_SecondaryKeys; }

HeldDocument::HeldDocument(IDispatch* document) : m_pDocument(document) {
  if (m_pDocument) m_pDocument->AddRef();
}

HeldDocument::~HeldDocument() {
  if (m_pDocument) m_pDocument->Release();
}

// The members' order does the work: the record is destroyed first, then the
// document reference is released.
DocumentMapEntry::~DocumentMapEntry() = default;

DocumentInfoMap::iterator DocumentInfoMap::InsertDefault(IDispatch* document) {
  iterator position = m_elements.lower_bound(document);
  if (position != m_elements.end() && position->first == document) return position;
  return m_elements.emplace_hint(position, std::piecewise_construct, std::forward_as_tuple(document),
                                 std::forward_as_tuple(document));
}

DocumentInfo& DocumentInfoMap::operator[](IDispatch* document) {
  // Keeps the document alive while the lookup may make its element.
  const HeldDocument duringLookup(document);
  return InsertDefault(document)->second.m_Info;
}
