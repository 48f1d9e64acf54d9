// The Application's option objects, ribbons and designer-action queue.
#include "sim/host/application.h"
#include "sim/host/host_ids.h"
#include "zel/diag.h"

namespace sim::host {
namespace {

struct FileTypeOption {
  DocumentType type;
  DISPID object;
  DISPID flag;
};
// The rows must follow the order of the DocumentType values from kPart on, without gaps, since
// SetFileTypeOption picks a row by IndexOf instead of searching for the type.
constexpr FileTypeOption kFileTypeOptions[] = {
    {DocumentType::kPart, ids::kPartOptions, ids::kPartOptionFlag},
    {DocumentType::kAssembly, ids::kAssemblyOptions, ids::kAssemblyOptionFlag},
    {DocumentType::kDrawing, ids::kDrawingOptions, ids::kDrawingOptionFlag},
    {DocumentType::kPresentation, ids::kPresentationOptions, ids::kPresentationOptionFlag},
};

// Distance of the type from kPart, so kPart itself gives 0. A type below kPart wraps to a huge
// unsigned number, which at() in FileTypeOptions rejects by throwing.
std::size_t IndexOf(DocumentType type) {
  return static_cast<std::size_t>(static_cast<LONG>(type) - static_cast<LONG>(DocumentType::kPart));
}

const wchar_t* RibbonOf(const Document* document) {
  return document == nullptr ? L"ZeroDoc" : DocumentTypeName(document->Type());
}

}  // namespace

void Application::DefineSilentOperation() {
  DefineProperty(ids::kSilentOperation, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
  // The object being edited: the active document itself, as long as no
  // component of it is edited in place.
  DefineGetter(ids::kActiveEditObject, [this](const Arguments&, Variant& result) {
    // Evaluated on each read, so the answer follows activeDocument_ without anyone having to
    // update a stored value.
    result = Variant::Object(activeDocument_.get());
    return S_OK;
  });
}

// Compared with VARIANT_FALSE because an automation true is -1, not 1.
bool Application::IsSilent() const { return Property(ids::kSilentOperation).boolVal != VARIANT_FALSE; }

void Application::DefineFileTypeOptions() {
  for (const FileTypeOption& option : kFileTypeOptions) {
    Ref<DispatchObject>& object = fileTypeOptions_[IndexOf(option.type)];
    object = Make<DispatchObject>();
    object->DefineProperty(option.flag, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
    // The slot on the Application is read-only, while the flag on the object behind it can be put.
    DefineProperty(option.object, VT_DISPATCH, Access::kRead, Variant::Object(object.get()));
  }
}

DispatchObject& Application::FileTypeOptions(DocumentType type) { return *fileTypeOptions_.at(IndexOf(type)); }

void Application::SetFileTypeOption(DocumentType type, bool value) {
  FileTypeOptions(type).SetProperty(kFileTypeOptions[IndexOf(type)].flag, Variant::Bool(value));
}

Ribbon* Application::FindRibbon(std::wstring_view internalName) const {
  return static_cast<Ribbon*>(ribbons_->Find(internalName));
}

// Only panels leave; ribbons and tabs stay, so neither index shifts during the walk.
void Application::RemoveRibbonPanelsOf(std::wstring_view clientId) {
  for (std::size_t r = 0; r < ribbons_->Count(); ++r) {
    Collection& tabs = static_cast<Ribbon*>(ribbons_->At(r))->Tabs();
    for (std::size_t t = 0; t < tabs.Count(); ++t)
      static_cast<RibbonTab*>(tabs.At(t))->Panels().RemovePanelsOf(clientId);
  }
}

bool Application::IsRibbonOfActiveKind(const Ribbon& ribbon) const {
  return ribbon.InternalName() == RibbonOf(activeDocument_.get());
}

void Application::PostDesignerAction(std::function<void()> action) {
  designerActions_.push_back(std::move(action));
  // The message carries no data and stands for one run of the queue's front, so the action has to
  // be queued before the post.
  if (!PostMessageW(mainWindow_, kDesignerActionMessage, 0, 0)) {
    zel::ReportDiagnostic(L"sim::host: a designer action could not be posted to the main window\n");
  }
}

void Application::RunDesignerAction() {
  if (designerActions_.empty()) return;
  // Taken off the queue before it runs: an action that posts another one or pumps messages itself
  // must not meet itself at the front again.
  std::function<void()> action = std::move(designerActions_.front());
  designerActions_.pop_front();
  action();
}

}  // namespace sim::host
