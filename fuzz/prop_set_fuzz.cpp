// The transfer-file reader over any bytes: it loads, the set holds sections
// exactly when it says so, every section is found again by its name (the
// first of its name), and no entry keeps a type outside the five or a
// type suffix in its key.
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.h"
#include "transfer/PropSet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFile file("prop_set_fuzz");
  CPropSet set;
  const bool loaded = set.Load(CString(file.Write(data, size).c_str()));
  if (loaded != !set.m_Sheets.empty()) std::abort();
  for (const auto& sheet : set.m_Sheets) {
    CPropSheet* found = set.FindSheet(sheet->GetName());
    if (found == nullptr || found->GetName().CompareNoCase(sheet->GetName()) != 0) std::abort();
    for (const auto& entry : sheet->m_Properties) {
      const VARTYPE vt = entry->m_vt;
      if (vt != VT_I4 && vt != VT_R8 && vt != VT_DATE && vt != VT_BOOL && vt != VT_BSTR) std::abort();
      if (entry->m_strKey.Find(L',') >= 0) std::abort();
    }
  }
  return 0;
}
