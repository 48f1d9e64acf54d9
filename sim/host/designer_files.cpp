// The files the designer's host writes and reads back: a save writes the
// file and remembers what the document placed, and a file opened for a
// replaced component or file reference places it again.
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <filesystem>
#include <string>

#include "sim/host/components.h"
#include "sim/host/corvael.h"
#include "sim/host/host_files.h"
#include "sim/host/host_ids.h"
#include "sim/host/name_value_map.h"

namespace sim::host {
namespace {

constexpr LONG kBefore = 4097;
constexpr LONG kCancel = 515;

bool SameFile(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

DocumentType TypeOfFile(std::wstring_view path, bool* known) {
  const std::size_t dot = path.find_last_of(L'.');
  const std::wstring_view extension = dot == std::wstring_view::npos ? std::wstring_view() : path.substr(dot + 1);
  *known = true;
  if (SameFile(extension, L"qpt")) return DocumentType::kPart;
  if (SameFile(extension, L"qam")) return DocumentType::kAssembly;
  if (SameFile(extension, L"qdw") || SameFile(extension, L"dwg")) return DocumentType::kDrawing;
  if (SameFile(extension, L"qpn")) return DocumentType::kPresentation;
  *known = false;
  return DocumentType::kPart;
}

}  // namespace

HRESULT Designer::OpenFile(std::wstring_view path, Document** opened) {
  *opened = static_cast<Document*>(application_.Documents().Find(path));
  if (*opened != nullptr) return S_OK;
  bool known = false;
  const DocumentType type = TypeOfFile(path, &known);
  if (!known) return E_INVALIDARG;
  Ref<Document> made = Make<Document>(type, DisplayNameOf(path), std::wstring(path));
  made->SetVisible(false);
  *opened = Adopt(made, false);
  const auto written = std::find_if(writtenFiles_.begin(), writtenFiles_.end(),
                                    [&](const auto& file) { return SameFile(file.first, path); });
  if (written == writtenFiles_.end()) return S_OK;
  for (const std::wstring& childPath : written->second) {
    Document* child = nullptr;
    if (SUCCEEDED(OpenFile(childPath, &child))) made->AddOccurrence(child);
  }
  return S_OK;
}

// Fired with the file's name, the timing before, an empty context, not
// silent, the document, the reason 0 and the operation "Edit".
LONG Designer::AskWriteAccess(Document* document) {
  const std::wstring path = document->FullFileName();
  Ref<NameValueMap> context = Make<NameValueMap>();
  const LONG code =
      Fire(HostEvents::kFileAccess, ids::kOnFileWriteAccess, L"OnFileWriteAccess", path, kBefore, [&](Variant code) {
        return std::vector<Variant>{
            Variant::String(path),     Variant::Int(kBefore), Variant::Object(context.get()), Variant::Bool(false),
            Variant::Object(document), Variant::Int(0),       Variant::String(L"Edit"),       code};
      });
  if (code == kCancel) application_.Journal().Add(L"change of " + path + L" refused: code 515");
  return code;
}

bool Designer::WriteFile(const std::wstring& path, const Document& document) {
  std::error_code error;
  std::filesystem::create_directories(HostFilePath(path).parent_path(), error);
  FILE* written = _wfopen(path.c_str(), L"wb");
  if (written == nullptr) return false;
  std::fclose(written);
  std::vector<std::wstring>& placed = writtenFiles_[path];
  placed.clear();
  if (ComponentDefinition* definition = document.Definition()) {
    Collection& occurrences = definition->Occurrences();
    for (std::size_t i = 0; i < occurrences.Count(); ++i) {
      // A virtual component lives in the assembly's own file.
      if (const Document* child = static_cast<Occurrence*>(occurrences.At(i))->Placed())
        placed.push_back(child->FullFileName());
    }
  }
  return true;
}

}  // namespace sim::host
