#include "sim/host/structure_members.h"

#include "sim/host/host_ids.h"

namespace sim::host {
namespace {

// An occurrence's descriptor and its file descriptor, made on each read.
Variant FileDescriptorOf(Occurrence* occurrence) {
  const Ref<DispatchObject> file = Make<DispatchObject>();
  file->DefineGetter(ids::kFileDescriptorFullFileName, [occurrence](const Arguments&, Variant& result) {
    if (occurrence->Placed() == nullptr) return E_FAIL;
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
  if (document.Type() != DocumentType::kDrawing) return;
  document.DefineProperty(ids::kIsDwgDrawing, VT_BOOL, Access::kRead, Variant::Bool(false));
  const Ref<DrawingSource> source = Make<DrawingSource>();
  document.DefineProperty(ids::kDrawingSource, VT_DISPATCH, Access::kRead, Variant::Object(source.get()));
}

DrawingSource& DrawingSourceOf(Document& drawing) {
  return *static_cast<DrawingSource*>(static_cast<IHostDrawingSource*>(drawing.Property(ids::kDrawingSource).pdispVal));
}

}  // namespace sim::host
