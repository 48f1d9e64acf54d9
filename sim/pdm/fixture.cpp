#include "sim/pdm/fixture.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

namespace sim::pdm {
namespace {

std::wstring_view Trim(std::wstring_view text) {
  const auto first = text.find_first_not_of(L" \t\r");
  if (first == std::wstring_view::npos) return {};
  const auto last = text.find_last_not_of(L" \t\r");
  return text.substr(first, last - first + 1);
}

// A value in double quotes keeps its blanks; the quotes go.
std::wstring_view Unquote(std::wstring_view value) {
  if (value.size() >= 2 && value.front() == L'"' && value.back() == L'"') return value.substr(1, value.size() - 2);
  return value;
}

// What the lines of the current section go to.
class Section {
 public:
  enum class Kind {
    kNone,
    kRecord,
    kConfiguration,
    kTexts,
    kSymbols,
    kApplication,
    kFieldTypes,
    kClient,
    kAttributes,
    kDocumentType,
    kExtensions,
    kDialogs,
    kNewDocuments,
    kNewDocumentFields,
    kLocalFile,
  };

  // "[document 1001]" and the like; false for a head it does not know.
  bool Open(std::wstring_view head, PdmModel& model) {
    const auto blank = head.find(L' ');
    const std::wstring_view kind = head.substr(0, blank);
    const std::wstring_view name = blank == std::wstring_view::npos ? std::wstring_view() : Trim(head.substr(blank));
    record_ = nullptr;
    localFile_ = nullptr;
    name_ = name;
    kind_ = Kind::kNone;
    if (EqualsIgnoringCase(kind, L"document") && EqualsIgnoringCase(name.substr(0, 5), L"type ")) {
      name_ = Trim(name.substr(5));
      kind_ = Kind::kDocumentType;
    } else if (EqualsIgnoringCase(kind, L"document") && !name.empty()) {
      record_ = &model.PutDocument(name);
      kind_ = Kind::kRecord;
    } else if (EqualsIgnoringCase(kind, L"part") && !name.empty()) {
      record_ = &model.PutPart(name);
      kind_ = Kind::kRecord;
    } else if (EqualsIgnoringCase(kind, L"configuration") && !name.empty()) {
      kind_ = Kind::kConfiguration;
    } else if ((EqualsIgnoringCase(kind, L"file") || EqualsIgnoringCase(kind, L"folder")) && !name.empty()) {
      localFile_ = &model.PutLocalFile(name, EqualsIgnoringCase(kind, L"folder"));
      localFile_->lines.clear();
      kind_ = Kind::kLocalFile;
    } else if (name.empty()) {
      kind_ = EqualsIgnoringCase(head, L"texts")         ? Kind::kTexts
              : EqualsIgnoringCase(head, L"symbols")     ? Kind::kSymbols
              : EqualsIgnoringCase(head, L"application") ? Kind::kApplication
              : EqualsIgnoringCase(head, L"client")      ? Kind::kClient
              : EqualsIgnoringCase(head, L"attributes")  ? Kind::kAttributes
              : EqualsIgnoringCase(head, L"extensions")  ? Kind::kExtensions
              : EqualsIgnoringCase(head, L"dialogs")     ? Kind::kDialogs
                                                         : Kind::kNone;
    } else if (EqualsIgnoringCase(head, L"field types")) {
      kind_ = Kind::kFieldTypes;
    } else if (EqualsIgnoringCase(head, L"new documents")) {
      kind_ = Kind::kNewDocuments;
    } else if (EqualsIgnoringCase(head, L"new document fields")) {
      kind_ = Kind::kNewDocumentFields;
    }
    return kind_ != Kind::kNone;
  }

  // One "name = value" line; an error text when the section refuses it.
  std::optional<std::wstring> Put(std::wstring_view name, std::wstring_view value, PdmModel& model) {
    switch (kind_) {
      case Kind::kNone:
        return L"a value outside any section";
      case Kind::kRecord:
        if (EqualsIgnoringCase(name, L"path")) {
          model.SetPath(*record_, value);
        } else if (EqualsIgnoringCase(name, L"references")) {
          // A ";"-list of the keys of the documents this one references.
          for (std::size_t start = 0; start <= value.size();) {
            const auto end = std::min(value.find(L';', start), value.size());
            const std::wstring_view key = Trim(value.substr(start, end - start));
            if (!key.empty()) record_->references.emplace_back(key);
            start = end + 1;
          }
        } else if (EqualsIgnoringCase(name, L"ZELKEY")) {
          return L"the ZELKEY is the section's name";
        } else {
          record_->fields[std::wstring(name)] = value;
        }
        return std::nullopt;
      case Kind::kConfiguration:
        model.SetConfiguration(name_, name, value);
        return std::nullopt;
      case Kind::kTexts:
        model.SetText(name, value);
        return std::nullopt;
      case Kind::kSymbols:
        model.SetSymbol(name, value);
        return std::nullopt;
      case Kind::kApplication:
        model.SetApplicationValue(name, value);
        return std::nullopt;
      case Kind::kFieldTypes:
        model.SetFieldType(name, value);
        return std::nullopt;
      case Kind::kAttributes:
        model.SetAttribute(name, value);
        return std::nullopt;
      case Kind::kExtensions:
        model.SetDocumentTypesOfExtension(name, value);
        return std::nullopt;
      case Kind::kDocumentType:
        model.SetDocumentTypeSetting(name_, name, value);
        return std::nullopt;
      case Kind::kDialogs:
        model.Dialogs().ScriptAnswer(name, value);
        return std::nullopt;
      case Kind::kNewDocuments:
        model.Dialogs().NameNewDocuments(name, value);
        return std::nullopt;
      case Kind::kNewDocumentFields:
        model.Dialogs().GiveNewDocuments(name, value);
        return std::nullopt;
      case Kind::kLocalFile:
        if (!EqualsIgnoringCase(name, L"encoding") || localFile_->folder) {
          return L"a file takes \"encoding = ...\" and its lines after \"|\"";
        }
        if (EqualsIgnoringCase(value, L"ansi")) {
          localFile_->encoding = LocalFile::Encoding::kAnsi;
        } else if (EqualsIgnoringCase(value, L"utf-8")) {
          localFile_->encoding = LocalFile::Encoding::kUtf8;
        } else if (EqualsIgnoringCase(value, L"utf-8 with mark")) {
          localFile_->encoding = LocalFile::Encoding::kUtf8WithMark;
        } else if (EqualsIgnoringCase(value, L"utf-16")) {
          localFile_->encoding = LocalFile::Encoding::kUtf16;
        } else {
          return L"no encoding \"" + std::wstring(value) + L"\" (ansi, utf-8, utf-8 with mark, utf-16)";
        }
        return std::nullopt;
      case Kind::kClient:
        if (!EqualsIgnoringCase(name, L"current document"))
          return L"the client knows no \"" + std::wstring(name) + L"\"";
        model.SetCurrentDocument(value);
        return std::nullopt;
    }
    return L"unreachable";
  }

  // One "| text" line of a local file; an error text elsewhere.
  std::optional<std::wstring> PutLine(std::wstring_view text) {
    if (kind_ != Kind::kLocalFile || localFile_->folder) return L"a \"|\" line outside a [file ...] section";
    localFile_->lines.emplace_back(text);
    return std::nullopt;
  }

 private:
  Kind kind_ = Kind::kNone;
  std::wstring name_;
  Record* record_ = nullptr;
  LocalFile* localFile_ = nullptr;
};

// UTF-8 to wide text: UTF-32 where wchar_t has 32 bits, UTF-16 where it
// has 16. A malformed byte becomes U+FFFD.
std::wstring FromUtf8(const std::string& bytes) {
  std::wstring text;
  std::size_t i = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    bool valid = length > 0 && i + length <= bytes.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      valid = (next >> 6) == 0x2;
      code = (code << 6) | (next & 0x3F);
    }
    if (!valid) {
      text += static_cast<wchar_t>(0xFFFD);
      ++i;
      continue;
    }
    if (sizeof(wchar_t) == 2 && code >= 0x10000) {
      code -= 0x10000;
      text += static_cast<wchar_t>(0xD800 + (code >> 10));
      text += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
      text += static_cast<wchar_t>(code);
    }
    i += static_cast<std::size_t>(length);
  }
  return text;
}

}  // namespace

HRESULT LoadFixture(std::wstring_view text, PdmModel& model, std::wstring* error) {
  Section section;
  int number = 0;
  while (!text.empty()) {
    const auto end = text.find(L'\n');
    const std::wstring_view line = Trim(text.substr(0, end));
    text = end == std::wstring_view::npos ? std::wstring_view() : text.substr(end + 1);
    ++number;
    std::optional<std::wstring> refusal;
    if (line.empty() || line.front() == L'#' || line.front() == L';') continue;
    if (line.front() == L'|') {
      // A line of a local file: what follows the "|" and one blank.
      const std::wstring_view fileLine = line.substr(line.size() > 1 && line[1] == L' ' ? 2 : 1);
      refusal = section.PutLine(fileLine);
    } else if (line.front() == L'[') {
      if (line.back() != L']' || !section.Open(Trim(line.substr(1, line.size() - 2)), model)) {
        refusal = L"unknown section " + std::wstring(line);
      }
    } else if (const auto equals = line.find(L'='); equals == std::wstring_view::npos || equals == 0) {
      refusal = L"expected name = value";
    } else {
      refusal = section.Put(Trim(line.substr(0, equals)), Unquote(Trim(line.substr(equals + 1))), model);
    }
    if (refusal) {
      if (error != nullptr) *error = L"line " + std::to_wstring(number) + L": " + *refusal;
      return E_INVALIDARG;
    }
  }
  return S_OK;
}

HRESULT LoadFixtureFile(const std::filesystem::path& file, PdmModel& model, std::wstring* error) {
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    if (error != nullptr) *error = L"cannot read " + file.wstring();
    return E_FAIL;
  }
  const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  return LoadFixture(FromUtf8(bytes), model, error);
}

}  // namespace sim::pdm
