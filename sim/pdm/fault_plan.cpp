#include "sim/pdm/fault_plan.h"

namespace sim::pdm {

void FaultPlan::FailMatching(RequestMatcher matcher, HRESULT hr, int nth) {
  faults_.push_back(Fault{std::move(matcher), hr, nth < 1 ? 1 : nth});
}

void FaultPlan::Clear() {
  faults_.clear();
  every_.reset();
}

std::optional<HRESULT> FaultPlan::Take(const Request& request) {
  std::optional<HRESULT> failure;
  for (auto it = faults_.begin(); it != faults_.end();) {
    if (it->matcher.Matches(request) && --it->remaining == 0) {
      if (!failure) failure = it->hr;
      it = faults_.erase(it);
    } else {
      ++it;
    }
  }
  return every_ ? every_ : failure;
}

}  // namespace sim::pdm
