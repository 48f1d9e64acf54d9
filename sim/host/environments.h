// Corvael's environments, reached through the user-interface manager's
// environment collection (item by internal name) and as the Application's
// active environment. Each environment has its menu bar, a command bar
// that the add-ins fill with popups, and its list of control definitions:
// every definition of the command manager that was not removed from that
// environment. Environments, their menu bars and their removals live for
// the host's life, so that a second start of an add-in finds them as the
// first one left them.
#pragma once

#include <set>
#include <string>
#include <string_view>

#include "sim/host/collection.h"
#include "sim/host/command_bars.h"
#include "sim/host/control_definitions.h"
#include "sim/host/dispatch_object.h"
#include "sim/host/ref.h"

namespace sim::host {

class Environment : public DispatchObject {
 public:
  Environment(std::wstring_view internalName, ControlDefinitions& definitions);

  std::wstring InternalName() const;
  CommandBar& MenuBar() { return *menuBar_; }
  // Whether a definition of the name was taken out of this environment.
  bool IsRemoved(std::wstring_view definitionName) const;

 private:
  Ref<CommandBar> menuBar_;
  Ref<DispatchObject> definitionList_;
  std::set<std::wstring> removed_;
};

class Environments : public Collection {
 public:
  // Holds the environments that Corvael knows from its start.
  explicit Environments(ControlDefinitions& definitions);

  // The environment of the name, made when the host meets a new one.
  // DOES NOT AddRef.
  Environment* Get(std::wstring_view internalName);
  // DOES NOT AddRef; null for a name without environment.
  Environment* FindEnvironment(std::wstring_view internalName) const {
    return static_cast<Environment*>(Find(internalName));
  }

 private:
  ControlDefinitions& definitions_;
};

}  // namespace sim::host
