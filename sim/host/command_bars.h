// The user-interface manager's command bars (menu bars, toolbars, popups),
// each with its controls. A button control stands for a button definition
// and reports the definition's internal name, by which the bar's controls
// find it; the order of the controls and their begins-group flags can be
// read back. Bars and controls stay in the host when the add-in that made
// them goes, for a later start to find.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/host/collection.h"
#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"

namespace sim::host {

class CommandBar;
class CommandBarControls;

// A button control (of a definition) or a popup control (of a command bar,
// whose internal name it reports).
class CommandBarControl : public DispatchObject {
 public:
  CommandBarControl(CommandBarControls& owner, IDispatch* definition, std::wstring_view internalName);
  CommandBarControl(CommandBarControls& owner, CommandBar* popup, std::wstring_view internalName);

  const std::wstring& InternalName() const { return internalName_; }
  // DOES NOT AddRef; null for a popup control.
  IDispatch* Definition() const { return definition_.get(); }
  // DOES NOT AddRef; null for a button control.
  CommandBar* Popup() const;
  bool BeginsGroup() const;

 private:
  void DefineMembers(CommandBarControls& owner);

  Ref<IDispatch> definition_;
  Ref<IDispatch> popup_;
  std::wstring internalName_;
};

class CommandBarControls : public Collection {
 public:
  CommandBarControls();

  // A control of a definition, appended; for a test's earlier-run state.
  CommandBarControl* AddButton(IDispatch* definition);
  // A popup control of a bar, appended; for a test's earlier-run state.
  CommandBarControl* AddPopup(CommandBar* bar);
  // The internal names of the controls in their order.
  std::vector<std::wstring> Names() const;
  // DOES NOT AddRef; null for a name without control.
  CommandBarControl* FindControl(std::wstring_view internalName) const {
    return static_cast<CommandBarControl*>(Find(internalName));
  }
};

class CommandBar : public DispatchObject {
 public:
  CommandBar(std::wstring_view displayName, std::wstring_view internalName, LONG barType);

  std::wstring InternalName() const;
  std::wstring DisplayName() const;
  LONG BarType() const { return barType_; }
  CommandBarControls& Controls() { return *controls_; }

 private:
  LONG barType_;
  Ref<CommandBarControls> controls_;
};

class CommandBars : public Collection {
 public:
  CommandBars();

  // Adds a bar as the add method does; for a test's earlier-run state.
  CommandBar* AddBar(std::wstring_view displayName, std::wstring_view internalName, LONG barType);
  // DOES NOT AddRef; null for a name without bar.
  CommandBar* FindBar(std::wstring_view internalName) const { return static_cast<CommandBar*>(Find(internalName)); }
};

// The internal name of a definition as it answers it; "" when it does not.
std::wstring DefinitionInternalName(IDispatch* definition);

}  // namespace sim::host
