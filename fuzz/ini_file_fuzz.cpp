// The INI reader over any bytes: it loads, its state agrees with what it
// holds, and walking the sections with their values and "Super" sections
// (as the standard-parts configuration and the bill-of-materials file do)
// stays inside what was loaded.
#include <cstdint>
#include <cstdlib>
#include <map>

#include "core/base/IniFile.h"
#include "fuzz_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const FuzzFile file("ini_file_fuzz");
  CIniFile ini;
  const bool loaded = ini.Load(CString(file.Write(data, size).c_str()));
  if (loaded != !ini.m_sections.empty()) std::abort();
  if (ini.GetState() != (loaded ? CIniFile::kLoaded : CIniFile::kNoSection)) std::abort();
  for (ini.m_itSection = ini.m_sections.begin(); ini.m_itSection != ini.m_sections.end(); ++ini.m_itSection) {
    CString name, text;
    ini.GetSectionName(name);
    ini.GetInt(L"Number", 0);
    ini.GetString(text, L"Property", L"default");
    if (text.IsEmpty()) std::abort();  // an empty value takes the default
    std::map<CString, CString> entries, swapped;
    if (!ini.GetSectionEntries(name, FALSE, entries) || !ini.GetSectionEntries(name, TRUE, swapped)) std::abort();
    if (entries.size() < ini.m_itSection->second->m_entries.size()) std::abort();
  }
  return 0;
}
