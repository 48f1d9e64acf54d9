// The panels of a ribbon tab and their command controls. A control is a
// button (one definition) or a split button (the definitions of an object
// collection, in its order), placed large or small; controls are found by
// the internal name of their (first) definition. Panels and their controls
// stay in the host when the add-in that made them goes.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/host/collection.h"
#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"

namespace sim::host {

class CommandControl : public DispatchObject {
 public:
  CommandControl(std::vector<Ref<IDispatch>> definitions, bool split, bool large, bool secondFlag);

  bool IsSplit() const { return split_; }
  bool IsLarge() const { return large_; }
  bool SecondFlag() const { return secondFlag_; }
  // The internal names of the control's definitions, in order.
  std::vector<std::wstring> Names() const;
  // The first definition's internal name; "" for an empty split button.
  std::wstring InternalName() const;

 private:
  std::vector<Ref<IDispatch>> definitions_;
  bool split_;
  bool large_;
  bool secondFlag_;
};

class CommandControls : public Collection {
 public:
  CommandControls();

  std::vector<CommandControl*> Controls() const;
  // A button of a definition, as the add method places it; for a test's
  // earlier-run state.
  CommandControl* AddButton(IDispatch* definition, bool large);
};

class RibbonPanel : public DispatchObject {
 public:
  RibbonPanel(std::wstring_view displayName, std::wstring_view internalName, std::wstring_view clientId = L"");

  const std::wstring& InternalName() const { return internalName_; }
  const std::wstring& DisplayName() const { return displayName_; }
  // The client id of the add-in that made the panel; "" for the host's own.
  const std::wstring& ClientId() const { return clientId_; }
  bool IsVisible() const;
  CommandControls& Controls() { return *controls_; }

 private:
  std::wstring displayName_;
  std::wstring internalName_;
  std::wstring clientId_;
  Ref<CommandControls> controls_;
};

// Panels are added, never looked up by name: a tab may hold two panels of
// one name. Unlike bars and tabs, the panels an add-in made go with the
// add-in: Corvael takes them off when it deactivates the add-in.
class RibbonPanels : public Collection {
 public:
  RibbonPanels();

  RibbonPanel* AddPanel(std::wstring_view displayName, std::wstring_view internalName,
                        std::wstring_view clientId = L"");
  // Takes off every panel made with the client id.
  void RemovePanelsOf(std::wstring_view clientId);
  // DOES NOT AddRef; the first panel of the name, or null.
  RibbonPanel* FindPanel(std::wstring_view internalName) const { return static_cast<RibbonPanel*>(Find(internalName)); }
};

}  // namespace sim::host
