// The add-in's buttons in a scenario: the designer clicks one, the runner
// lists them as Corvael holds them, and prints each dialog that a click
// showed.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>

#include "sim/host/corvael.h"
#include "sim/host/dialog_script.h"

namespace runner {

// The designer clicks the button of the definition of that internal name:
// Corvael fires the button's execute event on its sinks.
HRESULT ClickButton(sim::host::Corvael& host, const std::wstring& internalName, std::wostream& out);
// Every button definition in Corvael, in the order made: its label,
// tooltip, enabled state and the sinks advised on it.
HRESULT PrintButtons(sim::host::Corvael& host, std::wostream& out);
// What a dialog showed when it opened, and what the designer did.
void PrintDialog(const sim::host::ScriptedDialog& dialog, std::wostream& out);
// The designer's actions in the next dialog, "; "-separated: click <id>,
// choose <id> <item>, type <id> <text>, esc, enter, close. E_INVALIDARG,
// with the reason printed, for an action the runner does not know.
HRESULT QueueDialogActions(sim::host::DialogScript& dialogs, const std::wstring& actions, std::wostream& out);

}  // namespace runner
