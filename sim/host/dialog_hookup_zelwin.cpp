// The Linux hookup: libzelwin's modal loop asks the process's responder
// whenever a dialog waits for its user.
#include <zelwin/dialogs.h>

#include "sim/host/dialog_hookup.h"
#include "sim/host/dialog_script.h"

namespace sim::host {

void InstallDialogScript(DialogScript& script) {
  zelwin::SetDialogResponder([&script](HWND dialog) { script.Respond(dialog); });
}

void RemoveDialogScript() { zelwin::ClearDialogResponder(); }

}  // namespace sim::host
