// The command manager's control definitions: one button definition per
// internal name, each an event source of the button-definition events,
// which the host fires when the designer clicks one of the button's
// controls. A definition keeps copies of the two pictures it was given
// (the caller may destroy its icons after the add) and lives on when the
// add-in that made it goes, so that a later start finds it by name; a test
// seeds such leftovers of an earlier run. The transient-object factory
// makes the object collections that split buttons are made of.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/host/collection.h"
#include "sim/host/event_source.h"
#include "sim/host/ref.h"

namespace sim::host {

// What the host keeps of a picture handed to it: its type and its size in
// HIMETRIC units. A definition made without a picture keeps type 0.
struct PictureCopy {
  LONG type = 0;
  LONG width = 0;
  LONG height = 0;
};

class ButtonDefinition : public EventSource {
 public:
  struct Texts {
    std::wstring displayName;
    std::wstring internalName;
    std::wstring description;
    std::wstring tooltip;
  };
  ButtonDefinition(Texts texts, LONG classification, LONG style, PictureCopy small, PictureCopy large);

  const std::wstring& InternalName() const { return texts_.internalName; }
  const std::wstring& DisplayName() const { return texts_.displayName; }
  const std::wstring& Tooltip() const { return texts_.tooltip; }
  const std::wstring& Description() const { return texts_.description; }
  LONG Classification() const { return classification_; }
  LONG Style() const { return style_; }
  const PictureCopy& SmallPicture() const { return small_; }
  const PictureCopy& LargePicture() const { return large_; }
  bool Enabled() const;
  // Deleted through its delete method: no longer among the definitions;
  // every call answers E_FAIL.
  bool IsDeleted() const { return deleted_; }
  void MarkDeleted();
  // The sinks advised on the button's events.
  std::size_t SinkCount();

  // The designer clicks a control of the button: the host fires the
  // execute event on every advised sink and answers their results.
  std::vector<HRESULT> Click();
  // How often an add-in ran the host's own command through its definition.
  int Runs() const { return runs_; }

 private:
  Texts texts_;
  LONG classification_;
  LONG style_;
  PictureCopy small_;
  PictureCopy large_;
  bool deleted_ = false;
  int runs_ = 0;

  friend class ControlDefinitions;
};

class ControlDefinitions : public Collection {
 public:
  ControlDefinitions();

  // DOES NOT AddRef; null for a name without definition.
  ButtonDefinition* FindButton(std::wstring_view internalName) const;
  // A definition that an earlier run left, with no sink advised.
  ButtonDefinition* AddLeftover(std::wstring_view internalName, std::wstring_view displayName);
  // A definition of the host's own commands ("AssemblyReplaceCmd",
  // "AppUpdateMassPropertiesCmd"), whose Enabled flag follows what the host
  // allows and which an add-in may run (Execute2); it is no add-in's button.
  ButtonDefinition* AddHostCommand(std::wstring_view internalName);
  // Every definition an add-in made or left, in the order made; the host's
  // own are not among them. DOES NOT AddRef.
  std::vector<ButtonDefinition*> Buttons() const;

 private:
  HRESULT AddButton(const Arguments& arguments, Variant& result);
  ButtonDefinition* Keep(Ref<ButtonDefinition> definition);

  std::vector<Ref<ButtonDefinition>> deleted_;
  std::vector<const IDispatch*> hostCommands_;
};

// The Application's transient-object factory, which makes empty object
// collections (Add, Count, Item by index).
Ref<DispatchObject> MakeTransientObjects();

}  // namespace sim::host
