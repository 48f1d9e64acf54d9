/*
 * Keeps a document's names, dirty flag and save count as dispatch properties, so the C++ accessors
 * and an add-in's calls work on the same values. The constructor derives the starting values from
 * the full file name, then lets helpers attach further members. A change of the full file name or
 * the level of detail ends in a call to the name watcher, through which the host keeps its lookup
 * by name current. Closing sets a flag for the host and makes the object's calls fail for the
 * add-in.
 */
#include "sim/host/document.h"

#include "sim/host/attributes.h"
#include "sim/host/components.h"
#include "sim/host/document_state.h"
#include "sim/host/host_ids.h"
#include "sim/host/selection.h"
#include "sim/host/structure_members.h"

namespace sim::host {

const wchar_t* DocumentTypeName(DocumentType type) {
  switch (type) {
    case DocumentType::kPart:
      return L"Part";
    case DocumentType::kAssembly:
      return L"Assembly";
    case DocumentType::kDrawing:
      return L"Drawing";
    case DocumentType::kPresentation:
      return L"Presentation";
  }
  return L"Document";
}
namespace {

// The kind's own interface, asked for as a type test; presentations have none.
const IID* KindInterface(DocumentType type) {
  switch (type) {
    case DocumentType::kPart:
      return &ids::kPartDocumentInterface;
    case DocumentType::kAssembly:
      return &ids::kAssemblyDocumentInterface;
    case DocumentType::kDrawing:
      return &ids::kDrawingDocumentInterface;
    case DocumentType::kPresentation:
      return nullptr;
  }
  return nullptr;
}

}  // namespace

Document::Document(DocumentType type, std::wstring displayName, std::wstring fullFileName) : type_(type) {
  AnswerInterface(ids::kDocumentInterface);
  if (const IID* kind = KindInterface(type)) AnswerInterface(*kind);
  DefineProperty(ids::kDocumentType, VT_I4, Access::kRead, Variant::Int(static_cast<LONG>(type)));
  // A GUID text in braces; the host's standard-parts library gives its
  // parts one of their own (set by SetProperty; empty unless set).
  DefineProperty(ids::kSubType, VT_BSTR, Access::kRead, Variant::String(L""));
  DefineProperty(ids::kDisplayName, VT_BSTR, Access::kReadWrite, Variant::String(displayName));
  DefineProperty(ids::kFullFileName, VT_BSTR, Access::kRead, Variant::String(fullFileName));
  // The property above is read-only, so this handler is what lets an add-in write it. Going
  // through SetFullFileName makes the watcher run for that write too.
  Define(ids::kFullFileName, DISPATCH_PROPERTYPUT, {Param{VT_BSTR}}, [this](const Arguments& arguments, Variant&) {
    SetFullFileName(arguments.Text(0));
    return S_OK;
  });
  DefineProperty(ids::kDirty, VT_BOOL, Access::kReadWrite, Variant::Bool(fullFileName.empty()));
  DefineProperty(ids::kSaveCount, VT_I4, Access::kRead, Variant::Int(fullFileName.empty() ? 0 : 1));
  AttachAttributeSets(*this);
  DefineDocumentState(*this);
  DefineReferences();
  DefineFiles();
  AttachSelection(*this);
  AttachDocumentFiles(*this);
  if (type == DocumentType::kDrawing) DefineDrawing();
}

// A drawing based on a DWG file says so (tests set the flag); its copy
// method writes a copy under the name, which the drawing remembers.
void Document::DefineDrawing() {
  DefineMethod(ids::kSaveDrawingCopy, {Param{VT_BSTR}, Param{VT_BOOL}}, [this](const Arguments& arguments, Variant&) {
    drawingCopies_.push_back(arguments.Text(0));
    return S_OK;
  });
}

std::wstring Document::DisplayName() const { return Property(ids::kDisplayName).Text(); }

std::wstring Document::FullFileName() const { return Property(ids::kFullFileName).Text(); }

bool Document::IsModified() const { return Property(ids::kDirty).boolVal != VARIANT_FALSE; }

void Document::SetModified(bool modified) { SetProperty(ids::kDirty, Variant::Bool(modified)); }

LONG Document::SaveCount() const { return Property(ids::kSaveCount).lVal; }

void Document::MarkWritten() {
  SetModified(false);
  SetProperty(ids::kSaveCount, Variant::Int(SaveCount() + 1));
}

std::wstring DisplayNameOf(std::wstring_view path) {
  // The folder is cut off first, so that a dot in it is not taken for the start of an extension:
  // "C:\v1.2\Bolt" gives "Bolt". The last dot of the name decides, so "C:\A\Bolt.M8.qpt" gives
  // "Bolt.M8".
  const std::size_t slash = path.find_last_of(L"\\/");
  std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.find_last_of(L'.');
  return std::wstring(dot == std::wstring_view::npos ? name : name.substr(0, dot));
}

// The display name is set first because SetFullFileName calls the watcher, which then finds both
// names new.
void Document::Rename(std::wstring_view fullFileName, std::wstring_view displayName) {
  SetProperty(ids::kDisplayName, Variant::String(displayName));
  SetFullFileName(fullFileName);
}

// The watcher gets just the document and no name, so the property must hold the new name before
// the call. Setting the property directly would skip the watcher.
void Document::SetFullFileName(std::wstring_view fullFileName) {
  SetProperty(ids::kFullFileName, Variant::String(fullFileName));
  if (nameWatcher_) nameWatcher_(this);
}

void Document::SetLevelOfDetail(std::wstring_view name) {
  levelOfDetail_ = name;
  if (nameWatcher_) nameWatcher_(this);
}

// Saving a parent tests the flag to pass over closed children.
void Document::MarkClosed() {
  closed_ = true;
  FailEveryCall(E_FAIL);
}

}  // namespace sim::host
