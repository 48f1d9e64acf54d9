#include "sim/pdm/record_book.h"

namespace sim::pdm {

const DocumentRecords* RecordBook::Find(std::wstring_view key) const {
  const auto it = documents_.find(key);
  return it == documents_.end() ? nullptr : &it->second;
}

DocumentRecords& RecordBook::Put(std::wstring_view key) {
  const auto it = documents_.find(key);
  if (it != documents_.end()) return it->second;
  return documents_[std::wstring(key)];
}

}  // namespace sim::pdm
