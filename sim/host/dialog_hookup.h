// How a DialogScript takes the place of the user: on Linux the operating
// system stand-in asks a responder that the process installs; a Windows
// build answers the real dialogs from a hook instead, behind the same calls.
#pragma once

namespace sim::host {

class DialogScript;

void InstallDialogScript(DialogScript& script);
void RemoveDialogScript();

}  // namespace sim::host
