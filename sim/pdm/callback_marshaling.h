// Lets the COM runtime hand the client's callback to other apartments: on
// Windows the standard marshaler reads the interface from the simulator's
// registered type library; on Linux the runtime asks the proxy factory that
// this registers. Idempotent; the client registers it when it starts, so a
// test fixture may, but need not, call it first.
#pragma once

#include <windows.h>

namespace sim::pdm {

HRESULT RegisterCallbackMarshaling();

// Whether a proxy of the callback tells the client the thread a call came
// from (TranscriptEntry::callerThreadId): the simulator's proxies do, the
// real runtime's do not.
bool ProxiesTellTheCallerThread();

}  // namespace sim::pdm
