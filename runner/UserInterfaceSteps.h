// The add-in's place in Corvael's user interface in a scenario: the
// designer enters another environment, and the runner prints what the
// add-in put into Corvael as a tree.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>

#include "sim/host/corvael.h"

namespace runner {

// Corvael makes the environment of that internal name the active one and
// fires its change events.
HRESULT EnterEnvironment(sim::host::Corvael& host, const std::wstring& internalName, std::wostream& out);
// The add-ins' tabs with their panels, the popups in the environments'
// menu bars, the toolbars, and which add-in buttons are enabled.
HRESULT PrintUserInterface(sim::host::Corvael& host, std::wostream& out);

}  // namespace runner
