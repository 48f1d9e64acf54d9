// How a MessageBoxScript takes the place of the user: on Linux the operating
// system stand-in asks a responder that the process installs; a Windows
// build answers the boxes from a hook instead, behind the same two calls.
#pragma once

namespace sim::host {

class MessageBoxScript;

void InstallMessageBoxScript(MessageBoxScript& script);
void RemoveMessageBoxScript();

}  // namespace sim::host
