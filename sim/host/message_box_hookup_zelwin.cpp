// The Linux hookup: libzelwin's MessageBoxW asks the process's responder.
#include <zelwin/desktop.h>

#include "sim/host/message_box_hookup.h"
#include "sim/host/message_box_script.h"

namespace sim::host {

void InstallMessageBoxScript(MessageBoxScript& script) {
  zelwin::SetMessageBoxResponder([&script](HWND owner, const std::wstring& text, const std::wstring& caption,
                                           UINT style) { return script.Respond(owner, text, caption, style); });
}

void RemoveMessageBoxScript() { zelwin::ClearMessageBoxResponder(); }

}  // namespace sim::host
