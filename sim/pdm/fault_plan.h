// Which requests fail, and with what HRESULT: the n-th request that matches
// a pattern from now on, or every request (the client program has ended).
// Plain data: not thread safe; the client guards it.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "sim/pdm/request.h"

namespace sim::pdm {

class FaultPlan {
 public:
  // The `nth` request (1: the next) matching `matcher` fails with `hr`, once.
  void FailMatching(RequestMatcher matcher, HRESULT hr, int nth);
  void FailEvery(HRESULT hr) { every_ = hr; }
  void Clear();

  // The failure for this request, if any; counts it against every pending fault.
  std::optional<HRESULT> Take(const Request& request);

 private:
  struct Fault {
    RequestMatcher matcher;
    HRESULT hr;
    int remaining;  // matching requests until this one, itself included
  };

  std::vector<Fault> faults_;
  std::optional<HRESULT> every_;
};

}  // namespace sim::pdm
