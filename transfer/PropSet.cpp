#include "transfer/PropSet.h"

#include "core/base/TextFileRead.h"

namespace {

// A longer line reaches the parser in pieces, each taken as a line.
constexpr int kLineSize = 1000;

// The host keeps a document's preview picture itself; a transfer file that
// names it must not make the add-in overwrite it with text.
bool IsThumbnail(const CPropSheet& sheet, const CString& key) {
  return sheet.GetName().CompareNoCase(L"Summary Information") == 0 && key.CompareNoCase(L"Thumbnail") == 0;
}

VARTYPE TypeOfSuffix(const CString& suffix) {
  if (suffix.CompareNoCase(L"I") == 0) return VT_I4;
  if (suffix.CompareNoCase(L"R") == 0) return VT_R8;
  if (suffix.CompareNoCase(L"D") == 0) return VT_DATE;
  if (suffix.CompareNoCase(L"B") == 0) return VT_BOOL;
  return VT_BSTR;
}

}  // namespace

bool CPropSet::Load(const CString& path) {
  CTextFileRead reader;
  reader.Open(path);
  if (!reader.IsOpen()) return false;
  CPropSheet* current = nullptr;
  wchar_t buffer[kLineSize];
  while (reader.ReadLine(buffer, kLineSize)) ParseLine(CString(buffer), current);
  reader.Close();
  return !m_Sheets.empty();
}

void CPropSet::ParseLine(CString line, CPropSheet*& current) {
  line.Trim();
  if (line.IsEmpty() || line[0] == L';') return;
  if (line[0] == L'[') {
    const int close = line.ReverseFind(L']');
    m_Sheets.push_back(std::make_unique<CPropSheet>(close > 0 ? line.Mid(1, close - 1) : line.Mid(1)));
    current = m_Sheets.back().get();
    return;
  }
  const int equals = line.Find(L'=');
  if (current == nullptr || equals < 0) return;
  CString key = line.Left(equals);
  const CString value = line.Mid(equals + 1);
  // Compared as written: "Thumbnail,I" is an entry of its own.
  if (IsThumbnail(*current, key)) return;
  VARTYPE type = VT_BSTR;
  const int comma = key.Find(L',');
  if (comma >= 0) {
    type = TypeOfSuffix(key.Mid(comma + 1));
    key = key.Left(comma);
  }
  current->AddProperty(std::make_unique<CProperty>(type, key, value));
}

CPropSheet* CPropSet::FindSheet(const CString& name) const {
  for (const auto& sheet : m_Sheets) {
    if (sheet->GetName().CompareNoCase(name) == 0) return sheet.get();
  }
  return nullptr;
}
