#include "sim/host/structure_members.h"

#include "sim/host/host_ids.h"

namespace sim::host {
namespace {

class AttachedFile : public DispatchObject {
 public:
  explicit AttachedFile(std::wstring_view fullFileName) {
    DefineProperty(ids::kAttachedFileFullFileName, VT_BSTR, Access::kRead, Variant::String(fullFileName));
  }
};

// An occurrence's descriptor and its file descriptor, made on each read.
Variant FileDescriptorOf(Occurrence* occurrence) {
  const Ref<DispatchObject> file = Make<DispatchObject>();
  file->DefineGetter(ids::kFileDescriptorFullFileName, [occurrence](const Arguments&, Variant& result) {
    result = Variant::String(occurrence->Placed()->FullFileName());
    return S_OK;
  });
  return Variant::Object(file.get());
}

}  // namespace

void DefineStructureMembers(Occurrence& occurrence) {
  occurrence.DefineProperty(ids::kOccurrenceKeyedByFile, VT_BOOL, Access::kRead, Variant::Bool(false));
  Occurrence* self = &occurrence;
  occurrence.DefineGetter(ids::kOccurrenceDescriptor, [self](const Arguments&, Variant& result) {
    const Ref<DispatchObject> descriptor = Make<DispatchObject>();
    descriptor->DefineGetter(ids::kDescriptorFile, [self](const Arguments&, Variant& file) {
      file = FileDescriptorOf(self);
      return S_OK;
    });
    result = Variant::Object(descriptor.get());
    return S_OK;
  });
}

void DefineStructureMembers(ComponentDefinition& definition) {
  definition.DefineProperty(ids::kDefinitionStructureKind, VT_I4, Access::kRead, Variant::Int(kOrdinaryStructureKind));
}

void AttachDocumentFiles(Document& document) {
  document.DefineProperty(ids::kAttachedFiles, VT_DISPATCH, Access::kRead, Variant::Object(Make<Collection>().get()));
  if (document.Type() != DocumentType::kDrawing) return;
  document.DefineProperty(ids::kDrawingHasSource, VT_BOOL, Access::kRead, Variant::Bool(false));
  const Ref<DrawingSource> source = Make<DrawingSource>();
  document.DefineProperty(ids::kDrawingSource, VT_DISPATCH, Access::kRead, Variant::Object(source.get()));
}

void AddAttachedFile(Document& document, std::wstring_view fullFileName) {
  auto* files = static_cast<Collection*>(static_cast<DispatchObject*>(document.Property(ids::kAttachedFiles).pdispVal));
  files->Add(Make<AttachedFile>(fullFileName).get());
}

DrawingSource& DrawingSourceOf(Document& drawing) {
  return *static_cast<DrawingSource*>(static_cast<IHostDrawingSource*>(drawing.Property(ids::kDrawingSource).pdispVal));
}

}  // namespace sim::host
