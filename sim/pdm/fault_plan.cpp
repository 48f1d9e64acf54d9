#include "sim/pdm/fault_plan.h"

namespace sim::pdm {

void FaultPlan::FailMatching(RequestMatcher matcher, HRESULT hr, int nth) {
  faults_.push_back(Fault{std::move(matcher), hr, nth < 1 ? 1 : nth});
}

void FaultPlan::LoseReplyMatching(RequestMatcher matcher, HRESULT hr, int nth) {
  lostReplies_.push_back(Fault{std::move(matcher), hr, nth < 1 ? 1 : nth});
}

void FaultPlan::Clear() {
  faults_.clear();
  lostReplies_.clear();
  every_.reset();
  everyFromRemaining_ = 0;
}

std::optional<HRESULT> FaultPlan::TakeFrom(std::vector<Fault>& faults, const Request& request) {
  std::optional<HRESULT> failure;
  for (auto it = faults.begin(); it != faults.end();) {
    if (it->matcher.Matches(request) && --it->remaining == 0) {
      if (!failure) failure = it->hr;
      it = faults.erase(it);
    } else {
      ++it;
    }
  }
  return failure;
}

std::optional<HRESULT> FaultPlan::Take(const Request& request) {
  const std::optional<HRESULT> failure = TakeFrom(faults_, request);
  if (everyFromRemaining_ > 0 && --everyFromRemaining_ == 0) every_ = everyFromHr_;
  return every_ ? every_ : failure;
}

std::optional<HRESULT> FaultPlan::TakeLostReply(const Request& request) { return TakeFrom(lostReplies_, request); }

}  // namespace sim::pdm
