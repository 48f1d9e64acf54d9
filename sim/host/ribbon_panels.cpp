#include "sim/host/ribbon_panels.h"

#include "sim/host/command_bars.h"
#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"
#include "zel/result.h"

namespace sim::host {
namespace {

std::wstring CommandControlNameOf(IDispatch* item) { return static_cast<CommandControl*>(item)->InternalName(); }
std::wstring PanelNameOf(IDispatch* item) { return static_cast<RibbonPanel*>(item)->InternalName(); }

// The definitions of an object collection, in its order.
HRESULT ReadDefinitions(IDispatch* collection, std::vector<Ref<IDispatch>>& definitions) {
  Variant count;
  RETURN_IF_FAILED(GetProperty(collection, ids::kCount, &count));
  for (LONG i = 1; i <= count.lVal; ++i) {
    Variant item;
    RETURN_IF_FAILED(Invoke(collection, ids::kItem, DISPATCH_PROPERTYGET, {Variant::Int(i)}, &item));
    if (item.Type() != VT_DISPATCH || DefinitionInternalName(item.pdispVal).empty()) return E_INVALIDARG;
    definitions.emplace_back(item.pdispVal);
  }
  return S_OK;
}

}  // namespace

CommandControl::CommandControl(std::vector<Ref<IDispatch>> definitions, bool split, bool large, bool secondFlag)
    : definitions_(std::move(definitions)), split_(split), large_(large), secondFlag_(secondFlag) {}

std::vector<std::wstring> CommandControl::Names() const {
  std::vector<std::wstring> names;
  for (const Ref<IDispatch>& definition : definitions_) names.push_back(DefinitionInternalName(definition.get()));
  return names;
}

std::wstring CommandControl::InternalName() const {
  return definitions_.empty() ? L"" : DefinitionInternalName(definitions_.front().get());
}

CommandControls::CommandControls() : Collection(CommandControlNameOf) {
  DefineMethod(ids::kAddCommandButton,
               {Param{VT_DISPATCH}, Optional(VT_BOOL), Optional(VT_BOOL), Optional(VT_BSTR), Optional(VT_BOOL)},
               [this](const Arguments& arguments, Variant& result) {
                 IDispatch* definition = arguments.Object(0);
                 if (DefinitionInternalName(definition).empty()) return E_INVALIDARG;
                 Ref<CommandControl> control = Make<CommandControl>(
                     std::vector<Ref<IDispatch>>{Ref<IDispatch>(definition)}, false,
                     !arguments.IsMissing(1) && arguments.Bool(1), !arguments.IsMissing(2) && arguments.Bool(2));
                 Add(control.get());
                 result = Variant::Object(control.get());
                 return S_OK;
               });
  DefineMethod(ids::kAddSplitButton,
               {Param{VT_DISPATCH}, Optional(VT_BOOL), Optional(VT_BOOL), Optional(VT_BSTR), Optional(VT_BOOL)},
               [this](const Arguments& arguments, Variant& result) {
                 if (arguments.Object(0) == nullptr) return E_INVALIDARG;
                 std::vector<Ref<IDispatch>> definitions;
                 RETURN_IF_FAILED(ReadDefinitions(arguments.Object(0), definitions));
                 if (definitions.empty()) return E_INVALIDARG;
                 Ref<CommandControl> control =
                     Make<CommandControl>(std::move(definitions), true, !arguments.IsMissing(1) && arguments.Bool(1),
                                          !arguments.IsMissing(2) && arguments.Bool(2));
                 Add(control.get());
                 result = Variant::Object(control.get());
                 return S_OK;
               });
}

std::vector<CommandControl*> CommandControls::Controls() const {
  std::vector<CommandControl*> controls;
  for (std::size_t i = 0; i < Count(); ++i) controls.push_back(static_cast<CommandControl*>(At(i)));
  return controls;
}

CommandControl* CommandControls::AddButton(IDispatch* definition, bool large) {
  Ref<CommandControl> control =
      Make<CommandControl>(std::vector<Ref<IDispatch>>{Ref<IDispatch>(definition)}, false, large, true);
  Add(control.get());
  return control.get();
}

RibbonPanel::RibbonPanel(std::wstring_view displayName, std::wstring_view internalName, std::wstring_view clientId)
    : displayName_(displayName), internalName_(internalName), clientId_(clientId), controls_(Make<CommandControls>()) {
  DefineProperty(ids::kPanelCommandControls, VT_DISPATCH, Access::kRead, Variant::Object(controls_.get()));
  DefineProperty(ids::kPanelVisible, VT_BOOL, Access::kReadWrite, Variant::Bool(true));
}

bool RibbonPanel::IsVisible() const { return Property(ids::kPanelVisible).boolVal != VARIANT_FALSE; }

RibbonPanels::RibbonPanels() : Collection(PanelNameOf) {
  DefineMethod(ids::kAddRibbonPanel,
               {Param{VT_BSTR}, Param{VT_BSTR}, Optional(VT_BSTR), Optional(VT_BSTR), Optional(VT_BOOL)},
               [this](const Arguments& arguments, Variant& result) {
                 if (arguments.Text(1).empty()) return E_INVALIDARG;
                 result = Variant::Object(
                     AddPanel(arguments.Text(0), arguments.Text(1), arguments.IsMissing(2) ? L"" : arguments.Text(2)));
                 return S_OK;
               });
}

void RibbonPanels::RemovePanelsOf(std::wstring_view clientId) {
  if (clientId.empty()) return;
  for (std::size_t i = Count(); i-- > 0;) {
    auto* panel = static_cast<RibbonPanel*>(At(i));
    if (panel->ClientId() == clientId) Remove(panel);
  }
}

RibbonPanel* RibbonPanels::AddPanel(std::wstring_view displayName, std::wstring_view internalName,
                                    std::wstring_view clientId) {
  Ref<RibbonPanel> panel = Make<RibbonPanel>(displayName, internalName, clientId);
  Add(panel.get());
  return panel.get();
}

}  // namespace sim::host
