// The requests reader of zeld_pdm_requests (the gateway's scenarios): any
// text is parsed or refused with the number of a line it has.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "runner/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<runner::Step> steps;
  const auto error = runner::ParseScenario(text, steps, runner::ScenarioProgram::kGateway);
  if (error && (error->line < 1 || error->message.empty())) std::abort();
  return 0;
}
