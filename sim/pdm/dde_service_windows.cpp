// Offering the service on Windows needs a DDEML server on a thread with a
// message loop of its own, which the simulated client does not have yet: the
// service stays absent there, and the tests that need it skip.
#include "sim/pdm/dde_service.h"

namespace sim::pdm {

bool DdeService::Start() { return false; }

void DdeService::Stop() {}

// A DDEML server cannot make the client's call raise an exception.
bool DdeService::CanThrow() { return false; }

void DdeService::ThrowFromTransaction() {}

}  // namespace sim::pdm
