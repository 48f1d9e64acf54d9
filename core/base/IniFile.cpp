/*
 * Parses an INI file line by line through the text reader into a map of sections, each holding its
 * own key/value map. Load files the pairs under the section header read last, and later loads add
 * to what is already held. The value lookups work on the section that m_itSection stands on, which
 * callers move themselves, while GetSectionEntries finds its section by name and leaves that
 * iterator alone.
 */
#include "core/base/IniFile.h"

#include <climits>
#include <cwchar>
#include <cwctype>

#include "core/base/TextFileRead.h"

namespace {

// The longest line read in one piece; a longer one is read as several lines.
constexpr int kLineSize = 1000;

// The C runtime's _wtoi: blanks, a sign and the digits that follow; 0
// without digits, the nearest bound beyond the range of int.
int ToInt(const CString& text) {
  const wchar_t* p = text;
  while (std::iswspace(static_cast<wint_t>(*p))) ++p;
  const bool negative = *p == L'-';
  if (*p == L'-' || *p == L'+') ++p;
  long long value = 0;
  for (; *p >= L'0' && *p <= L'9'; ++p) {
    value = value * 10 + (*p - L'0');
    // Stopping here keeps the sum far from overflow: 99999999999 leaves the loop at 9999999999,
    // which the returns below clamp.
    if (value > static_cast<long long>(INT_MAX) + 1) break;
  }
  if (negative) return value > static_cast<long long>(INT_MAX) ? INT_MIN : static_cast<int>(-value);
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

void CopyEntries(const CIniSection& section, BOOL swap, std::map<CString, CString>& out) {
  for (const auto& [key, value] : section.m_entries) {
    if (swap) {
      out[value] = key;
    } else {
      out[key] = value;
    }
  }
}

}  // namespace

bool CIniFile::Load(const CString& path) {
  if (path.IsEmpty()) return false;
  m_strFileName = path;
  CTextFileRead reader;
  reader.Open(path);
  if (!reader.IsOpen()) {
    m_nState = kNotOpened;
    return false;
  }
  CIniSection* current = nullptr;
  wchar_t buffer[kLineSize];
  while (reader.ReadLine(buffer, kLineSize)) {
    CString line(buffer);
    line.Trim();
    if (line.IsEmpty() || line[0] == L';') continue;
    if (line[0] == L'[') {
      // The last bracket ends the name, so "[a]b]" yields "a]b"; without one, "[abc" yields "abc".
      const int close = line.ReverseFind(L']');
      const CString name = close > 0 ? line.Mid(1, close - 1) : line.Mid(1);
      std::unique_ptr<CIniSection>& slot = m_sections[name];
      // The map node stays, so an iterator standing on this section remains valid while its
      // entries start afresh.
      slot = std::make_unique<CIniSection>();
      current = slot.get();
      continue;
    }
    const int equals = line.Find(L'=');
    // The first equals sign splits the line and blanks around it are kept; pairs ahead of any
    // section header are dropped.
    if (current != nullptr && equals >= 0) current->m_entries[line.Left(equals)] = line.Mid(equals + 1);
  }
  reader.Close();
  m_nState = m_sections.empty() ? kNoSection : kLoaded;
  return m_nState == kLoaded;
}

void CIniFile::GetSectionName(CString& name) const {
  name = m_itSection == m_sections.end() ? CString() : m_itSection->first;
}

const CString* CIniFile::CurrentValue(const CString& key) const {
  if (m_itSection == m_sections.end()) return nullptr;
  const auto& entries = m_itSection->second->m_entries;
  const auto found = entries.find(key);
  return found == entries.end() || found->second.IsEmpty() ? nullptr : &found->second;
}

int CIniFile::GetInt(const CString& key, int defaultValue) const {
  const CString* value = CurrentValue(key);
  // Text without digits gives 0 here, not the default.
  return value != nullptr ? ToInt(*value) : defaultValue;
}

void CIniFile::GetString(CString& value, const CString& key, const CString& defaultValue) const {
  const CString* found = CurrentValue(key);
  value = found != nullptr ? *found : defaultValue;
}

bool CIniFile::GetSectionEntries(const CString& section, BOOL swap, std::map<CString, CString>& out) const {
  const auto found = m_sections.find(section);
  if (found == m_sections.end()) return false;
  // out is not emptied first, and the order of the two copies is what lets the super section win.
  CopyEntries(*found->second, swap, out);
  const auto super = found->second->m_entries.find(L"Super");
  if (super != found->second->m_entries.end()) {
    const auto base = m_sections.find(super->second);
    if (base != m_sections.end()) CopyEntries(*base->second, swap, out);
  }
  return true;
}
