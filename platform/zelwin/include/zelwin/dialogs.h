// Linux build only: who answers the modal dialogs of the process in place of
// the user (the simulated host's script in tests and the runner). Add-in
// code never includes this header.
#pragma once

#include <windows.h>

#include <functional>

namespace zelwin {

// Called on the dialog's thread whenever a modal dialog waits for its user:
// once it has been initialised and shown and the thread's queue is empty,
// and again after every answer that did not end it. The responder acts as
// the user would, through the SDK's functions on the dialog window (BM_CLICK
// on a button, WM_COMMAND with IDCANCEL for Esc, WM_SYSCOMMAND with SC_CLOSE
// for the close box), and reads what the dialog shows the same way. Each
// call should make the dialog end or change; a responder that does nothing
// is asked again at once.
using DialogResponder = std::function<void(HWND dialog)>;

// Without a responder a dialog that waits for its user is written to stderr
// and ends with -1, as a dialog that could not be shown; its initialisation
// has run by then.
void SetDialogResponder(DialogResponder responder);
void ClearDialogResponder();

}  // namespace zelwin
