// The service registers in the stand-in's table of DDE services, where the
// add-in's DdeConnect finds it.
#include "sim/pdm/dde_service.h"
#include "zelwin/dde.h"

namespace sim::pdm {

bool DdeService::Start() {
  zelwin::RegisterDdeService(kService, kTopic, [this](const std::vector<BYTE>& data) { return Receive(data); });
  started_ = true;
  return true;
}

bool DdeService::CanThrow() { return true; }

// The stand-in hands the handler's code to the client as it stands.
bool DdeService::CanAnswer(UINT) { return true; }

void DdeService::ThrowFromTransaction() { throw zelwin::DdeTransactionFault(); }

void DdeService::Stop() {
  if (!started_) return;
  zelwin::UnregisterDdeService(kService, kTopic);
  started_ = false;
}

}  // namespace sim::pdm
