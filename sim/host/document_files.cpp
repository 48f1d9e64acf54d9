// What registration, replacement and the property transfer use of a
// document: its saves, its closing, its kind number, its typed entries and
// property sets, the component definition of a part or an assembly (and an
// assembly's virtual components), its file with its references, its
// version, units and a drawing's sheets, and the ask before a change.
#include <io.h>

#include <cstdio>
#include <filesystem>

#include "sim/host/components.h"
#include "sim/host/document.h"
#include "sim/host/document_host.h"
#include "sim/host/families.h"
#include "sim/host/host_files.h"
#include "sim/host/host_ids.h"

namespace sim::host {
namespace {
// The handling code by which a write-access handler refuses the change.
constexpr LONG kCancelChange = 515;
}  // namespace

Document::~Document() = default;

// DefineReferences has to run before this, because references_ is read here and its pointer is
// stored in a property. The document's type must also be settled, as it decides which of the
// optional members below exist at all.
void Document::DefineFiles() {
  DefineProperty(ids::kKindNumber, VT_I4, Access::kRead, Variant::Int(0));
  DefineProperty(ids::kReferencedDocumentsOfRegistration, VT_DISPATCH, Access::kRead,
                 Variant::Object(references_.get()));
  // The property sets get RequestChange as a callback, so an edit made through them goes through
  // the same ask as one made on a virtual component.
  propertySets_ = Make<PropertySets>([this] { return RequestChange(); });
  DefineProperty(ids::kPropertySets, VT_DISPATCH, Access::kRead, Variant::Object(propertySets_.get()));
  typedEntries_ = Make<Collection>();
  DefineProperty(ids::kTypedEntries, VT_DISPATCH, Access::kRead, Variant::Object(typedEntries_.get()));
  referencedFiles_ = Make<Collection>();
  DefineProperty(ids::kReferencedFiles, VT_DISPATCH, Access::kRead, Variant::Object(referencedFiles_.get()));
  file_ = Make<HostFile>(this);
  DefineProperty(ids::kDocumentFile, VT_DISPATCH, Access::kRead, Variant::Object(file_.get()));
  // Documents of other types leave definition_ null. AddOccurrence, AddVirtualOccurrence and the
  // reference methods test for that null instead of asking for the type again.
  if (type_ == DocumentType::kPart || type_ == DocumentType::kAssembly) {
    const bool part = type_ == DocumentType::kPart;
    definition_ = Make<ComponentDefinition>(this, part ? ids::kPartMassProperties : ids::kAssemblyMassProperties);
    DefineFamilyFlags(*definition_, type_);
    DefineProperty(part ? ids::kPartComponentDefinition : ids::kAssemblyComponentDefinition, VT_DISPATCH, Access::kRead,
                   Variant::Object(definition_.get()));
  }
  if (type_ == DocumentType::kAssembly) {
    definitions_ = Make<Collection>();
    // The collection's one entry is the same object that the single-definition property returns,
    // so an occurrence added through either is seen through both.
    definitions_->Add(definition_.get());
    DefineProperty(ids::kAssemblyComponentDefinitions, VT_DISPATCH, Access::kRead, Variant::Object(definitions_.get()));
  }
  version_ = Make<DispatchObject>();
  version_->DefineProperty(ids::kMajorVersion, VT_I4, Access::kRead, Variant::Int(15));
  version_->DefineProperty(ids::kMinorVersion, VT_I4, Access::kRead, Variant::Int(0));
  DefineProperty(ids::kDocumentVersion, VT_DISPATCH, Access::kRead, Variant::Object(version_.get()));
  units_ = Make<DispatchObject>();
  units_->DefineProperty(ids::kUnitsMassUnit, VT_I4, Access::kRead, Variant::Int(11283));
  // The host's text of a value: three decimals and the unit's symbol.
  units_->DefineMethod(ids::kUnitsValueToText, {Param{VT_R8}, Param{VT_I4}},
                       [](const Arguments& arguments, Variant& result) {
                         wchar_t text[64];
                         // The number is rounded to three decimals and the unit argument is not
                         // read: 12.3456 becomes "12.346 kg".
                         swprintf(text, 64, L"%.3f kg", arguments.At(0).dblVal);
                         result = Variant::String(text);
                         return S_OK;
                       });
  DefineProperty(ids::kUnitsOfMeasure, VT_DISPATCH, Access::kRead, Variant::Object(units_.get()));
  if (type_ == DocumentType::kDrawing) {
    sheets_ = Make<Collection>();
    DefineProperty(ids::kDrawingSheets, VT_DISPATCH, Access::kRead, Variant::Object(sheets_.get()));
  }
}

// Adds an occurrence whose component is a definition instead of a document. There is no file
// behind it, so references_ stays untouched, unlike in AddOccurrence. Returns null when the
// document has no definition; otherwise the caller gets a pointer without a reference of its own.
Occurrence* Document::AddVirtualOccurrence(std::wstring_view name) {
  if (!definition_) return nullptr;
  const Ref<VirtualComponentDefinition> component =
      Make<VirtualComponentDefinition>(name, [this] { return RequestChange(); });
  const Ref<Occurrence> occurrence = Make<Occurrence>(definition_.get(), component.get());
  definition_->Occurrences().Add(occurrence.get());
  return occurrence.get();
}

// Must be called before a change is made, and the change dropped when it fails. On success the
// document is already marked as modified, so the caller need not do that.
HRESULT Document::RequestChange() {
  // The modified flag doubles as the memory of an earlier consent: further changes pass without a
  // question until the flag is cleared.
  if (IsModified()) return S_OK;
  const std::wstring path = FullFileName();
  std::error_code ignored;
  // The host is asked only when there is a file on disk to protect, so a document that was never
  // saved changes freely. The error_code overload keeps exists from throwing; a path that can't be
  // examined counts as absent. Only 515 refuses. With 514 or another code the change goes ahead. A
  // refusal leaves the flag unset, so the next attempt asks again.
  if (host_ != nullptr && !path.empty() && std::filesystem::exists(HostFilePath(path), ignored) &&
      host_->AskWriteAccess(this) == kCancelChange)
    return E_ACCESSDENIED;
  SetModified(true);
  return S_OK;
}

// Returns null for anything but a drawing, since DefineFiles creates sheets_ for drawings alone.
// The values are fixed here as read-only properties, and the returned pointer carries no reference
// for the caller.
DispatchObject* Document::AddSheet(std::wstring_view name, LONG size, LONG orientation, double width, double height) {
  if (!sheets_) return nullptr;
  const Ref<DispatchObject> sheet = Make<DispatchObject>();
  sheet->DefineProperty(ids::kSheetName, VT_BSTR, Access::kRead, Variant::String(name));
  sheet->DefineProperty(ids::kSheetSize, VT_I4, Access::kRead, Variant::Int(size));
  sheet->DefineProperty(ids::kSheetOrientation, VT_I4, Access::kRead, Variant::Int(orientation));
  sheet->DefineProperty(ids::kSheetWidth, VT_R8, Access::kRead, Variant::Double(width));
  sheet->DefineProperty(ids::kSheetHeight, VT_R8, Access::kRead, Variant::Double(height));
  sheets_->Add(sheet.get());
  return sheet.get();
}

void Document::SetSaveCount(LONG count) { SetProperty(ids::kSaveCount, Variant::Int(count)); }

// Places the child once more and makes sure it is referenced. The child must not contain this
// document, which WouldContainItself can tell beforehand.
Occurrence* Document::AddOccurrence(Document* child) {
  if (!definition_) return nullptr;
  const Ref<Occurrence> occurrence = Make<Occurrence>(definition_.get(), child);
  definition_->Occurrences().Add(occurrence.get());
  bool referenced = false;
  // Several occurrences of one child share a single reference: placing a bolt three times gives
  // three occurrences and one entry in references_. AddReference does not look for duplicates
  // itself, so the check has to be made here.
  for (std::size_t i = 0; i < references_->Count(); ++i) referenced |= references_->At(i) == child;
  if (!referenced) AddReference(child);
  return occurrence.get();
}

// Records a file by name alone. It goes into a list separate from references_, so no document has
// to be open for it and the set of all references is not rebuilt.
void Document::AddReferencedFile(std::wstring_view fullFileName) {
  const Ref<DispatchObject> file = Make<DispatchObject>();
  file->DefineProperty(ids::kReferencedFileFullFileName, VT_BSTR, Access::kRead, Variant::String(fullFileName));
  referencedFiles_->Add(file.get());
}

void Document::AddTypedEntry(const wchar_t* name, LONG type) { typedEntries_->Add(Make<TypedEntry>(name, type).get()); }

}  // namespace sim::host
