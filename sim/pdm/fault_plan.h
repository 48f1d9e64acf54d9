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
  // The `nth` request from now on and every one after it fail with `hr`: the
  // client program ends just before it.
  void FailEveryFrom(HRESULT hr, int nth) {
    everyFromRemaining_ = nth < 1 ? 1 : nth;
    everyFromHr_ = hr;
  }
  // The `nth` request matching `matcher` is carried out, and then its reply
  // is lost: the caller gets `hr`, once.
  void LoseReplyMatching(RequestMatcher matcher, HRESULT hr, int nth);
  void Clear();

  // The failure for this request, if any; counts it against every pending fault.
  std::optional<HRESULT> Take(const Request& request);
  // The failure that replaces this request's reply once it was carried out.
  std::optional<HRESULT> TakeLostReply(const Request& request);

 private:
  struct Fault {
    RequestMatcher matcher;
    HRESULT hr;
    int remaining;  // matching requests until this one, itself included
  };

  static std::optional<HRESULT> TakeFrom(std::vector<Fault>& faults, const Request& request);

  std::vector<Fault> faults_;
  std::vector<Fault> lostReplies_;
  std::optional<HRESULT> every_;
  int everyFromRemaining_ = 0;
  HRESULT everyFromHr_ = S_OK;
};

}  // namespace sim::pdm
