/*
 * Builds the tree of command bars: a collection of bars, each with its own collection of controls,
 * where a control stands for a button's definition or a popup bar. Calls from an add-in arrive in
 * the handlers defined in the constructors, which check the arguments and then use the same Add
 * functions that host code can call directly. Those functions create the object, let the
 * collection take its reference and answer a pointer without one. Names serve as the collections'
 * keys.
 */
#include "sim/host/command_bars.h"

#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"

namespace sim::host {
namespace {

std::wstring ControlNameOf(IDispatch* item) { return static_cast<CommandBarControl*>(item)->InternalName(); }
std::wstring BarNameOf(IDispatch* item) { return static_cast<CommandBar*>(item)->InternalName(); }

}  // namespace

// Asks the definition through IDispatch, so it need not be of a particular class. A null
// definition, a failed read and a value that is no string all give "", which the add-button
// handler refuses.
std::wstring DefinitionInternalName(IDispatch* definition) {
  Variant name;
  if (definition == nullptr || FAILED(GetProperty(definition, ids::kDefinitionInternalName, &name)) ||
      name.Type() != VT_BSTR) {
    return L"";
  }
  return name.Text();
}

// A button's control. The name is passed in rather than read from the definition on demand, so the
// key under which the collection files the control matches the name it was made with.
CommandBarControl::CommandBarControl(CommandBarControls& owner, IDispatch* definition, std::wstring_view internalName)
    : definition_(definition), internalName_(internalName) {
  DefineMembers(owner);
}

// A popup's control: it goes by the internal name of the bar it opens, which is how the handler
// for popups notices that a bar is already placed.
CommandBarControl::CommandBarControl(CommandBarControls& owner, CommandBar* popup, std::wstring_view internalName)
    : popup_(popup), internalName_(internalName) {
  DefineMembers(owner);
}

CommandBar* CommandBarControl::Popup() const { return static_cast<CommandBar*>(popup_.get()); }

void CommandBarControl::DefineMembers(CommandBarControls& owner) {
  DefineProperty(ids::kControlBeginsGroup, VT_BOOL, Access::kReadWrite, Variant::Bool(false));
  // Deleting takes the control out of its bar; the object stays with its
  // holders.
  DefineMethod(ids::kControlDelete, {}, [this, &owner](const Arguments&, Variant&) {
    // Remove releases the collection's reference, which may be the last one; this one keeps the
    // control alive until the handler is done.
    Ref<CommandBarControl> hold(this);
    // Remove answers false for a control that has already been taken out, so deleting it a second
    // time gives E_FAIL.
    return owner.Remove(this) ? S_OK : E_FAIL;
  });
}

bool CommandBarControl::BeginsGroup() const { return Property(ids::kControlBeginsGroup).boolVal != VARIANT_FALSE; }

CommandBarControls::CommandBarControls() : Collection(ControlNameOf) {
  DefineMethod(ids::kAddButtonControl, {Param{VT_DISPATCH}, Optional(VT_I4)},
               [this](const Arguments& arguments, Variant& result) {
                 IDispatch* definition = arguments.Object(0);
                 // Only the name is checked. Unlike a popup, the same definition may be placed
                 // more than once; a lookup by name then finds the first of them.
                 if (DefinitionInternalName(definition).empty()) return E_INVALIDARG;
                 result = Variant::Object(AddButton(definition));
                 return S_OK;
               });
  // The three ways of placing a popup take the bar first; the host keeps
  // one control per bar in a collection.
  const auto addPopup = [this](const Arguments& arguments, Variant& result) {
    auto* bar = static_cast<CommandBar*>(arguments.Object(0));
    // The null test has to come first, since the name is read from the bar. A name already in use
    // by a control here is refused.
    if (bar == nullptr || FindControl(bar->InternalName()) != nullptr) return E_INVALIDARG;
    result = Variant::Object(AddPopup(bar));
    return S_OK;
  };
  DefineMethod(ids::kAddSubmenuControl, {Param{VT_DISPATCH}, Optional(VT_VARIANT), Optional(VT_I4)}, addPopup);
  DefineMethod(ids::kAddToolbarPopupControl, {Param{VT_DISPATCH}, Optional(VT_VARIANT), Optional(VT_I4)}, addPopup);
  DefineMethod(ids::kAddPopupControl, {Param{VT_DISPATCH}, Optional(VT_I4)}, addPopup);
}

// Does not look for an existing control of the bar; the handler above does that, so a direct
// caller has to check for itself.
CommandBarControl* CommandBarControls::AddPopup(CommandBar* bar) {
  Ref<CommandBarControl> control = Make<CommandBarControl>(*this, bar, bar->InternalName());
  Add(control.get());
  // The collection's reference keeps the control alive once the local one ends.
  return control.get();
}

CommandBarControl* CommandBarControls::AddButton(IDispatch* definition) {
  Ref<CommandBarControl> control = Make<CommandBarControl>(*this, definition, DefinitionInternalName(definition));
  Add(control.get());
  return control.get();
}

// In the order of the bar, with a name repeated for each control that carries it.
std::vector<std::wstring> CommandBarControls::Names() const {
  std::vector<std::wstring> names;
  for (std::size_t i = 0; i < Count(); ++i) names.push_back(static_cast<CommandBarControl*>(At(i))->InternalName());
  return names;
}

CommandBar::CommandBar(std::wstring_view displayName, std::wstring_view internalName, LONG barType)
    : barType_(barType), controls_(Make<CommandBarControls>()) {
  // Read-only for callers because CommandBars files the bar under this name when it is added. The
  // display name plays no part in lookups and can be put.
  DefineProperty(ids::kCommandBarInternalName, VT_BSTR, Access::kRead, Variant::String(internalName));
  DefineProperty(ids::kCommandBarDisplayName, VT_BSTR, Access::kReadWrite, Variant::String(displayName));
  DefineProperty(ids::kCommandBarVisible, VT_BOOL, Access::kReadWrite, Variant::Bool(true));
  // The property exposes the same collection that controls_ holds, so host code and add-ins work
  // on one list.
  DefineProperty(ids::kCommandBarControls, VT_DISPATCH, Access::kRead, Variant::Object(controls_.get()));
}

std::wstring CommandBar::InternalName() const { return Property(ids::kCommandBarInternalName).Text(); }

std::wstring CommandBar::DisplayName() const { return Property(ids::kCommandBarDisplayName).Text(); }

CommandBars::CommandBars() : Collection(BarNameOf) {
  DefineMethod(ids::kAddCommandBar, {Param{VT_BSTR}, Param{VT_BSTR}, Optional(VT_I4), Optional(VT_VARIANT)},
               [this](const Arguments& arguments, Variant& result) {
                 const std::wstring internalName = arguments.Text(1);
                 // An empty name could not identify the bar, and a second bar of the same name
                 // would be hidden behind the first in lookups. Case does not count: "Tools"
                 // blocks "TOOLS".
                 if (internalName.empty() || FindBar(internalName) != nullptr) return E_INVALIDARG;
                 result = Variant::Object(
                     AddBar(arguments.Text(0), internalName, arguments.IsMissing(2) ? 0 : arguments.Int(2)));
                 return S_OK;
               });
}

// Takes the names as they come; the checks for an empty or taken name are made in the handler
// only.
CommandBar* CommandBars::AddBar(std::wstring_view displayName, std::wstring_view internalName, LONG barType) {
  Ref<CommandBar> bar = Make<CommandBar>(displayName, internalName, barType);
  Add(bar.get());
  return bar.get();
}

}  // namespace sim::host
