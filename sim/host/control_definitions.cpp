/*
 * Makes the button definitions that add-ins use, the collection that holds them, and the
 * Application's command objects around both. A definition enters through AddButton, AddLeftover or
 * AddHostCommand, and each path ends in Keep, which attaches the delete method and puts the
 * definition into the collection, where it is found by internal name. Deleting moves it from the
 * collection to deleted_ and makes its calls fail. DefineCommandObjects builds the collection
 * first, because the host commands and the environments depend on it.
 */
#include "sim/host/control_definitions.h"

#include <algorithm>

#include <olectl.h>

#include "sim/host/application.h"
#include "sim/host/host_events.h"
#include "sim/host/host_ids.h"
#include "sim/host/invoke.h"
#include "zel/result.h"

namespace sim::host {
namespace {

// The key function that ControlDefinitions gives its Collection base. The cast is unchecked, so
// that collection may hold nothing but ButtonDefinition objects.
std::wstring InternalNameOf(IDispatch* item) { return static_cast<ButtonDefinition*>(item)->InternalName(); }

// A picture's type is a short and its sizes are longs, so each value is converted to VT_I4 before
// lVal is read. On failure `value` keeps what it had.
HRESULT ReadPictureValue(IDispatch* picture, DISPID id, LONG& value) {
  Variant read;
  HRESULT hr = GetProperty(picture, id, &read);
  if (FAILED(hr)) return hr;
  hr = VariantChangeType(&read, &read, 0, VT_I4);
  if (FAILED(hr)) return hr;
  value = read.lVal;
  return S_OK;
}

// The host copies the picture when the button is made: what it keeps does
// not depend on the caller's icon afterwards. An argument left empty gives
// no picture; an object that is no picture is refused.
HRESULT CopyPicture(const Variant& argument, PictureCopy& copy) {
  copy = PictureCopy{};
  // VT_ERROR is how Automation passes an optional argument that was left out, so it counts as
  // empty here.
  if (argument.Type() == VT_EMPTY || argument.Type() == VT_ERROR) return S_OK;
  if (argument.Type() != VT_DISPATCH || argument.pdispVal == nullptr) return E_INVALIDARG;
  if (FAILED(ReadPictureValue(argument.pdispVal, DISPID_PICT_TYPE, copy.type)) ||
      FAILED(ReadPictureValue(argument.pdispVal, DISPID_PICT_WIDTH, copy.width)) ||
      FAILED(ReadPictureValue(argument.pdispVal, DISPID_PICT_HEIGHT, copy.height))) {
    // A failure may come after the type or width was already stored; the reset keeps a refused
    // picture from leaving a half-filled copy.
    copy = PictureCopy{};
    return E_INVALIDARG;
  }
  return S_OK;
}

}  // namespace

ButtonDefinition::ButtonDefinition(Texts texts, LONG classification, LONG style, PictureCopy small, PictureCopy large)
    : EventSource({ids::kButtonDefinitionEventsInterface}),
      texts_(std::move(texts)),
      classification_(classification),
      style_(style),
      small_(small),
      large_(large) {
  // The parameter `texts` has been moved from by now, so the name must be read from the member
  // texts_.
  DefineProperty(ids::kDefinitionInternalName, VT_BSTR, Access::kRead, Variant::String(texts_.internalName));
  DefineProperty(ids::kDefinitionEnabled, VT_BOOL, Access::kReadWrite, Variant::Bool(true));
}

// Reads the property itself, not a cached flag, so a value written by an add-in shows at once.
// VARIANT_TRUE is -1, hence the comparison with VARIANT_FALSE.
bool ButtonDefinition::Enabled() const { return Property(ids::kDefinitionEnabled).boolVal != VARIANT_FALSE; }

// The flag serves the host's C++ callers, FailEveryCall the add-ins. Accessors such as
// InternalName read plain members and still answer afterwards.
void ButtonDefinition::MarkDeleted() {
  deleted_ = true;
  FailEveryCall(E_FAIL);
}

std::size_t ButtonDefinition::SinkCount() {
  return Point(ids::kButtonDefinitionEventsInterface)->SinkCountForTesting();
}

// Each click gets a fresh context, which the local reference keeps alive until the sinks have
// returned. Enabled is not consulted here.
std::vector<HRESULT> ButtonDefinition::Click() {
  // The event's one argument is the host's context, which add-ins may read.
  Ref<DispatchObject> context = Make<DispatchObject>();
  return FireHostEvent(*this, ids::kButtonDefinitionEventsInterface, ids::kOnButtonExecute,
                       {Variant::Object(context.get())});
}

ControlDefinitions::ControlDefinitions() : Collection(InternalNameOf) {
  // The positions in this list are the indexes that AddButton reads, so a change of order must be
  // made in both places.
  DefineMethod(ids::kAddButtonDefinition,
               {Param{VT_BSTR}, Param{VT_BSTR}, Param{VT_I4}, Optional(VT_VARIANT), Optional(VT_BSTR),
                Optional(VT_BSTR), Optional(VT_VARIANT), Optional(VT_VARIANT), Optional(VT_I4)},
               [this](const Arguments& arguments, Variant& result) { return AddButton(arguments, result); });
}

ButtonDefinition* ControlDefinitions::FindButton(std::wstring_view internalName) const {
  return static_cast<ButtonDefinition*>(Find(internalName));
}

// Takes the internal name first, while Texts starts with the display name. Unlike AddButton, it
// does not look for an existing definition of that name.
ButtonDefinition* ControlDefinitions::AddLeftover(std::wstring_view internalName, std::wstring_view displayName) {
  return Keep(
      Make<ButtonDefinition>(ButtonDefinition::Texts{std::wstring(displayName), std::wstring(internalName), L"", L""},
                             2, 0xA801, PictureCopy{}, PictureCopy{}));
}

ButtonDefinition* ControlDefinitions::AddHostCommand(std::wstring_view internalName) {
  ButtonDefinition* command = AddLeftover(internalName, internalName);
  // The lambda is stored in the command it captures, so it holds a plain pointer; a counted
  // reference would make the command keep itself alive.
  command->DefineMethod(ids::kDefinitionExecute2, {Param{VT_BOOL}}, [command](const Arguments&, Variant&) {
    ++command->runs_;
    return S_OK;
  });
  // Buttons leaves out whatever is listed here, comparing by address.
  hostCommands_.push_back(command);
  return command;
}

std::vector<ButtonDefinition*> ControlDefinitions::Buttons() const {
  std::vector<ButtonDefinition*> buttons;
  for (std::size_t i = 0; i < Count(); ++i) {
    IDispatch* each = At(i);
    if (std::find(hostCommands_.begin(), hostCommands_.end(), each) != hostCommands_.end()) continue;
    buttons.push_back(static_cast<ButtonDefinition*>(each));
  }
  return buttons;
}

// Arguments 0 and 1 are the display and internal names, 2 the classification, 4 and 5 the
// description and tooltip, 6 and 7 the small and large pictures, 8 the style. Missing texts become
// empty and a missing style becomes 0.
HRESULT ControlDefinitions::AddButton(const Arguments& arguments, Variant& result) {
  ButtonDefinition::Texts texts{arguments.Text(0), arguments.Text(1), arguments.IsMissing(4) ? L"" : arguments.Text(4),
                                arguments.IsMissing(5) ? L"" : arguments.Text(5)};
  // One definition per internal name: an add-in deletes an older one first.
  if (texts.internalName.empty() || FindButton(texts.internalName) != nullptr) return E_INVALIDARG;
  PictureCopy small;
  PictureCopy large;
  // Both pictures are checked before the definition is made, so a refused one returns with the
  // collection unchanged and the name still free.
  if (!arguments.IsMissing(6)) RETURN_IF_FAILED(CopyPicture(arguments.At(6), small));
  if (!arguments.IsMissing(7)) RETURN_IF_FAILED(CopyPicture(arguments.At(7), large));
  const LONG style = arguments.IsMissing(8) ? 0 : arguments.Int(8);
  ButtonDefinition* made = Keep(Make<ButtonDefinition>(std::move(texts), arguments.Int(2), style, small, large));
  result = Variant::Object(made);
  return S_OK;
}

// Every definition must come through here, since without this step it would have no delete method.
// The lambda captures a plain pointer because it is stored in the definition itself.
ButtonDefinition* ControlDefinitions::Keep(Ref<ButtonDefinition> definition) {
  ButtonDefinition* kept = definition.get();
  // Delete takes the definition out of the collection. The object stays
  // alive for the host's life, as its address must not be reused while an
  // add-in may still compare it.
  kept->DefineMethod(ids::kDefinitionDelete, {}, [this, kept](const Arguments&, Variant&) {
    // Taken before Remove, which may drop the last other reference; without it the definition, and
    // this running lambda with it, could be destroyed before MarkDeleted.
    Ref<ButtonDefinition> hold(kept);
    Remove(kept);
    kept->MarkDeleted();
    deleted_.push_back(hold);
    return S_OK;
  });
  Add(kept);
  return kept;
}

namespace {

// Passes no key function to Collection, unlike ControlDefinitions, because its items are arbitrary
// objects without a common name. A null object is refused, so callers that walk the items meet
// none added this way.
class ObjectCollection : public Collection {
 public:
  ObjectCollection() {
    DefineMethod(ids::kObjectCollectionAdd, {Param{VT_DISPATCH}}, [this](const Arguments& arguments, Variant&) {
      if (arguments.Object(0) == nullptr) return E_INVALIDARG;
      Add(arguments.Object(0));
      return S_OK;
    });
  }
};

}  // namespace

// commandManager_ and userInterfaceManager_ must exist before this runs, as the new objects are
// published as read-only properties on them.
void Application::DefineCommandObjects() {
  controlDefinitions_ = Make<ControlDefinitions>();
  commandManager_->DefineProperty(ids::kControlDefinitions, VT_DISPATCH, Access::kRead,
                                  Variant::Object(controlDefinitions_.get()));
  commandBars_ = Make<CommandBars>();
  contextMenu_ = Make<CommandBar>(L"Context Menu", L"GraphicsContextMenu", 0xA902);
  userInterfaceManager_->DefineProperty(ids::kCommandBars, VT_DISPATCH, Access::kRead,
                                        Variant::Object(commandBars_.get()));
  // The host's own replace command, whose state the add-in's replace
  // commands follow in an assembly.
  controlDefinitions_->AddHostCommand(L"AssemblyReplaceCmd");
  // The host's mass-property update, which a save before the write runs.
  controlDefinitions_->AddHostCommand(L"AppUpdateMassPropertiesCmd");
  // Environments receives the definitions by reference, so controlDefinitions_ has to be set by
  // this point.
  environments_ = Make<Environments>(*controlDefinitions_);
  userInterfaceManager_->DefineProperty(ids::kEnvironments, VT_DISPATCH, Access::kRead,
                                        Variant::Object(environments_.get()));
  transientObjects_ = MakeTransientObjects();
  DefineProperty(ids::kTransientObjects, VT_DISPATCH, Access::kRead, Variant::Object(transientObjects_.get()));
}

Ref<DispatchObject> MakeTransientObjects() {
  Ref<DispatchObject> factory = Make<DispatchObject>();
  // Each call makes a separate, empty collection. The local reference ends with the lambda, so the
  // result is what carries the collection to the caller.
  factory->DefineMethod(ids::kCreateObjectCollection, {Optional(VT_VARIANT)}, [](const Arguments&, Variant& result) {
    Ref<ObjectCollection> collection = Make<ObjectCollection>();
    result = Variant::Object(collection.get());
    return S_OK;
  });
  return factory;
}

}  // namespace sim::host
