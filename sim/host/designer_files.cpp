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

// Keeps the files that the designer's host saves and reopens. A save creates an empty file on disk
// and records in writtenFiles_ the path and internal name of each document placed; opening that
// path later rebuilds the occurrences from the record, child by child. LoadComponents does the
// same for a document that already exists, but first sends a child that is neither open nor on
// disk through the file-resolution event. Write access is asked for by a separate event, whose
// code goes back to the caller.
constexpr LONG kBefore = 4097;
constexpr LONG kAfter = 4098;
constexpr LONG kHandled = 513;
constexpr LONG kCancel = 515;

// Ignores case but compares character by character, so "C:\A.qpt" equals "c:\a.QPT", while a path
// with forward slashes differs. Texts of unequal length never match. Also used for extensions.
bool SameFile(std::wstring_view a, std::wstring_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](wchar_t x, wchar_t y) { return std::towlower(x) == std::towlower(y); });
}

DocumentType TypeOfFile(std::wstring_view path, bool* known) {
  const std::size_t dot = path.find_last_of(L'.');
  // A name without a dot has an empty extension and ends up unknown. A dot in a folder name counts
  // too: "C:\a.b\part" yields "b\part", also unknown.
  const std::wstring_view extension = dot == std::wstring_view::npos ? std::wstring_view() : path.substr(dot + 1);
  *known = true;
  if (SameFile(extension, L"qpt")) return DocumentType::kPart;
  if (SameFile(extension, L"qam")) return DocumentType::kAssembly;
  if (SameFile(extension, L"qdw") || SameFile(extension, L"dwg")) return DocumentType::kDrawing;
  if (SameFile(extension, L"qpn")) return DocumentType::kPresentation;
  *known = false;
  // Only a filler. Callers have to look at known before using the type.
  return DocumentType::kPart;
}

}  // namespace

// An open document is returned as it stands, without placing its children again. Otherwise the
// type comes from the extension alone and the disk is not consulted, so a caller that cares asks
// IsOpenOrOnDisk first. With an unknown extension opened is null.
HRESULT Designer::OpenFile(std::wstring_view path, Document** opened) {
  *opened = static_cast<Document*>(application_.Documents().Find(path));
  if (*opened != nullptr) return S_OK;
  bool known = false;
  const DocumentType type = TypeOfFile(path, &known);
  if (!known) return E_INVALIDARG;
  Ref<Document> made = Make<Document>(type, DisplayNameOf(path), std::wstring(path));
  made->SetVisible(false);
  *opened = Adopt(made, false);
  const std::vector<PlacedFile>* placed = PlacedBy(path);
  if (placed == nullptr) return S_OK;
  for (const PlacedFile& file : *placed) {
    Document* child = nullptr;
    // Children open by their recorded path, with no resolution event. One that fails is left out
    // and the parent still succeeds.
    if (SUCCEEDED(OpenFile(file.path, &child))) made->AddOccurrence(child);
  }
  return S_OK;
}

// Searches with SameFile, so the case used when saving does not matter. Null means no record,
// while an empty list means a file saved with nothing placed. The pointer leads into
// writtenFiles_, and a later save of the same path changes what it shows.
const std::vector<Designer::PlacedFile>* Designer::PlacedBy(std::wstring_view path) const {
  const auto written = std::find_if(writtenFiles_.begin(), writtenFiles_.end(),
                                    [&](const auto& file) { return SameFile(file.first, path); });
  return written == writtenFiles_.end() ? nullptr : &written->second;
}

bool Designer::IsOpenOrOnDisk(std::wstring_view path) const {
  std::error_code ignored;
  // The overload with an error code makes a failed disk query count as absent instead of throwing.
  return application_.Documents().Find(path) != nullptr || std::filesystem::exists(HostFilePath(path), ignored);
}

void Designer::LoadComponents(Document& document, std::wstring_view path) {
  const std::vector<PlacedFile>* placed = PlacedBy(path);
  if (placed == nullptr) return;
  // Resolving may fire events whose handlers save, and so rewrite the list.
  const std::vector<PlacedFile> files = *placed;
  for (const PlacedFile& file : files) {
    std::wstring found = file.path;
    if (!IsOpenOrOnDisk(found)) found = ResolveMissingFile(file.path, document.FullFileName(), file.internalName);
    Document* child = nullptr;
    // An empty name means the reference stayed missing. That component is skipped and the rest
    // still load.
    if (!found.empty() && SUCCEEDED(OpenFile(found, &child))) document.AddOccurrence(child);
  }
}

std::wstring Designer::ResolveMissingFile(const std::wstring& missing, const std::wstring& referencing,
                                          const std::wstring& internalName) {
  // The event fires with the timing before and, if that brings no handled answer with a name, once
  // more with the timing after.
  for (const LONG timing : {kBefore, kAfter}) {
    Ref<NameValueMap> context = Make<NameValueMap>();
    context->Set(L"DirectReferencingFileName", Variant::String(referencing));
    if (!internalName.empty()) context->Set(L"InternalName", Variant::String(internalName));
    BSTR fullFileName = SysAllocString(L"");
    // Fire supplies the reference to the handling code, so the argument list is built in a
    // callback that puts it last.
    const LONG code =
        Fire(HostEvents::kFileAccess, ids::kOnFileResolution, L"OnFileResolution", missing, timing, [&](Variant code) {
          return std::vector<Variant>{Variant::String(missing),
                                      Variant::String(L""),
                                      Variant(),
                                      Variant::Int(timing),
                                      Variant::Object(context.get()),
                                      Variant::StringRef(&fullFileName),
                                      code};
        });
    const std::wstring answered =
        fullFileName != nullptr ? std::wstring(fullFileName, SysStringLen(fullFileName)) : std::wstring();
    SysFreeString(fullFileName);
    if (code != kHandled || answered.empty()) continue;
    if (IsOpenOrOnDisk(answered)) {
      application_.Journal().Add(L"reference to " + missing + L" of " + referencing + L" bound to " + answered);
      return answered;
    }
    application_.Journal().Add(L"the file " + answered + L" answered for " + missing + L" is not on disk");
    // A handled answer naming an absent file ends the search: after such an answer in the first
    // round, the second is not fired.
    break;
  }
  application_.Journal().Add(L"reference to " + missing + L" of " + referencing + L" stays missing");
  return {};
}

std::wstring Designer::InternalNameOf(const Document& document) {
  // Indexing inserts a missing document at once, so the size below already counts it and numbering
  // starts at 1. The key is the document's address, not its path.
  std::wstring& name = internalNames_[&document];
  if (name.empty()) {
    const std::wstring number = std::to_wstring(internalNames_.size());
    // Pads the number to twelve digits: 1 gets eleven zeros, 12 gets ten. The min keeps the
    // subtraction from wrapping.
    name = L"{5F3C2A10-0000-4000-8000-" + std::wstring(12 - std::min<std::size_t>(12, number.size()), L'0') + number +
           L"}";
  }
  return name;
}

// Fired with the file's name, the timing before, an empty context, not
// silent, the document, the reason 0 and the operation.
LONG Designer::FireWriteAccess(Document* document, const wchar_t* operation) {
  const std::wstring path = document->FullFileName();
  Ref<NameValueMap> context = Make<NameValueMap>();
  return Fire(HostEvents::kFileAccess, ids::kOnFileWriteAccess, L"OnFileWriteAccess", path, kBefore, [&](Variant code) {
    return std::vector<Variant>{
        Variant::String(path),     Variant::Int(kBefore), Variant::Object(context.get()), Variant::Bool(false),
        Variant::Object(document), Variant::Int(0),       Variant::String(operation),     code};
  });
}

LONG Designer::AskWriteAccess(Document* document) {
  const LONG code = FireWriteAccess(document, L"Edit");
  // Only journaled here. The caller receives the code and has to stop the change itself.
  if (code == kCancel) application_.Journal().Add(L"change of " + document->FullFileName() + L" refused: code 515");
  return code;
}

// The file on disk stays empty, as what it placed is held in writtenFiles_ alone. If it cannot be
// created, the earlier record is left untouched.
bool Designer::WriteFile(const std::wstring& path, const Document& document) {
  std::error_code error;
  std::filesystem::create_directories(HostFilePath(path).parent_path(), error);
  FILE* written = _wfopen(path.c_str(), L"wb");
  if (written == nullptr) return false;
  std::fclose(written);
  std::vector<PlacedFile> placed;
  if (ComponentDefinition* definition = document.Definition()) {
    Collection& occurrences = definition->Occurrences();
    for (std::size_t i = 0; i < occurrences.Count(); ++i) {
      // A virtual component lives in the assembly's own file.
      if (const Document* child = static_cast<Occurrence*>(occurrences.At(i))->Placed())
        placed.push_back({child->FullFileName(), InternalNameOf(*child)});
    }
  }
  // Replaces the whole earlier list. A document without a component definition gets an empty one,
  // so PlacedBy still finds the path.
  writtenFiles_[path] = std::move(placed);
  return true;
}

}  // namespace sim::host
