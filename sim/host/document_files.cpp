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
  DefineProperty(ids::kKindNumber, VT_I4, Access::kRead, Variant::Int(0));
  DefineProperty(ids::kReferencedDocumentsOfRegistration, VT_DISPATCH, Access::kRead,
                 Variant::Object(references_.get()));
  propertySets_ = Make<PropertySets>();
  DefineProperty(ids::kPropertySets, VT_DISPATCH, Access::kRead, Variant::Object(propertySets_.get()));
  typedEntries_ = Make<Collection>();
  DefineProperty(ids::kTypedEntries, VT_DISPATCH, Access::kRead, Variant::Object(typedEntries_.get()));
  referencedFiles_ = Make<Collection>();
  DefineProperty(ids::kReferencedFiles, VT_DISPATCH, Access::kRead, Variant::Object(referencedFiles_.get()));
  file_ = Make<HostFile>(this);
  DefineProperty(ids::kDocumentFile, VT_DISPATCH, Access::kRead, Variant::Object(file_.get()));
  if (type_ == DocumentType::kPart || type_ == DocumentType::kAssembly) {
    const bool part = type_ == DocumentType::kPart;
    definition_ = Make<ComponentDefinition>(this, part ? ids::kPartMassProperties : ids::kAssemblyMassProperties);
    DefineProperty(part ? ids::kPartComponentDefinition : ids::kAssemblyComponentDefinition, VT_DISPATCH, Access::kRead,
                   Variant::Object(definition_.get()));
  }
}

void Document::SetSaveCount(LONG count) { SetProperty(ids::kSaveCount, Variant::Int(count)); }

Occurrence* Document::AddOccurrence(Document* child) {
  if (!definition_) return nullptr;
  const Ref<Occurrence> occurrence = Make<Occurrence>(definition_.get(), child);
  definition_->Occurrences().Add(occurrence.get());
  bool referenced = false;
  for (std::size_t i = 0; i < references_->Count(); ++i) referenced |= references_->At(i) == child;
  if (!referenced) AddReference(child);
  return occurrence.get();
}

void Document::AddReferencedFile(std::wstring_view fullFileName) {
  const Ref<DispatchObject> file = Make<DispatchObject>();
  file->DefineProperty(ids::kReferencedFileFullFileName, VT_BSTR, Access::kRead, Variant::String(fullFileName));
  referencedFiles_->Add(file.get());
}

void Document::AddTypedEntry(const wchar_t* name, LONG type) { typedEntries_->Add(Make<TypedEntry>(name, type).get()); }

}  // namespace sim::host
