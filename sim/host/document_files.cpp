// What registration and replacement use of a document: its saves, its
// closing, its kind number, its typed entries and property sets, the
// component definition of a part or an assembly, and its file with its
// references.
#include <io.h>

#include <cstdio>
#include <filesystem>

#include "sim/host/components.h"
#include "sim/host/document.h"
#include "sim/host/document_host.h"
#include "sim/host/host_files.h"
#include "sim/host/host_ids.h"

namespace sim::host {

Document::~Document() = default;

void Document::DefineFiles() {
  DefineProperty(ids::kSaveCount, VT_I4, Access::kRead, Variant::Int(0));
  DefineProperty(ids::kModified, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
  DefineProperty(ids::kKindNumber, VT_I4, Access::kRead, Variant::Int(0));
  DefineProperty(ids::kReferencedDocumentsOfRegistration, VT_DISPATCH, Access::kRead,
                 Variant::Object(references_.get()));
  propertySets_ = Make<PropertySets>();
  DefineProperty(ids::kPropertySets, VT_DISPATCH, Access::kRead, Variant::Object(propertySets_.get()));
  typedEntries_ = Make<Collection>();
  DefineProperty(ids::kTypedEntries, VT_DISPATCH, Access::kRead, Variant::Object(typedEntries_.get()));
  file_ = Make<HostFile>(this);
  DefineProperty(ids::kDocumentFile, VT_DISPATCH, Access::kRead, Variant::Object(file_.get()));
  if (type_ == DocumentType::kPart || type_ == DocumentType::kAssembly) {
    definition_ = Make<ComponentDefinition>(this);
    DefineProperty(type_ == DocumentType::kPart ? ids::kPartComponentDefinition : ids::kAssemblyComponentDefinition,
                   VT_DISPATCH, Access::kRead, Variant::Object(definition_.get()));
  }

  // Save: writes the file under the full file name; a document never saved
  // has none to write to.
  DefineMethod(ids::kSaveDocument, {}, [this](const Arguments&, Variant&) {
    const std::wstring path = FullFileName();
    if (path.empty()) return E_FAIL;
    const HRESULT hr = WriteFile(path);
    if (FAILED(hr)) return hr;
    SetSaveCount(SaveCount() + 1);
    SetProperty(ids::kModified, Variant::Bool(false));
    return S_OK;
  });
  // Save as: writes the file under the name; a copy leaves the document
  // with its own name, else the document takes the new one.
  DefineMethod(ids::kSaveDocumentAs, {Param{VT_BSTR}, Param{VT_BOOL}}, [this](const Arguments& arguments, Variant&) {
    const std::wstring path = arguments.Text(0);
    if (path.empty()) return E_INVALIDARG;
    const HRESULT hr = WriteFile(path);
    if (FAILED(hr)) return hr;
    if (!arguments.Bool(1)) {
      SetProperty(ids::kFullFileName, Variant::String(path));
      SetSaveCount(SaveCount() + 1);
      SetProperty(ids::kModified, Variant::Bool(false));
    }
    return S_OK;
  });
  DefineMethod(ids::kCloseDocument, {Optional(VT_BOOL)},
               [this](const Arguments&, Variant&) { return host_ == nullptr ? E_FAIL : host_->Close(this); });
}

HRESULT Document::WriteFile(const std::wstring& path) {
  const std::filesystem::path file = HostFilePath(path);
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  FILE* written = _wfopen(path.c_str(), L"wb");
  if (written == nullptr) return E_ACCESSDENIED;
  std::fclose(written);
  if (host_ != nullptr) host_->FileWritten(path, *this);
  return S_OK;
}

LONG Document::SaveCount() const { return Property(ids::kSaveCount).lVal; }

void Document::SetSaveCount(LONG count) { SetProperty(ids::kSaveCount, Variant::Int(count)); }

bool Document::IsModified() const { return Property(ids::kModified).boolVal != VARIANT_FALSE; }

Occurrence* Document::AddOccurrence(Document* child) {
  if (!definition_) return nullptr;
  const Ref<Occurrence> occurrence = Make<Occurrence>(definition_.get(), child);
  definition_->Occurrences().Add(occurrence.get());
  bool referenced = false;
  for (std::size_t i = 0; i < references_->Count(); ++i) referenced |= references_->At(i) == child;
  if (!referenced) AddReference(child);
  return occurrence.get();
}

void Document::AddTypedEntry(const wchar_t* name, LONG type) { typedEntries_->Add(Make<TypedEntry>(name, type).get()); }

}  // namespace sim::host
