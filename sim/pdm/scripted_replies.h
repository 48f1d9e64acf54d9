// Answers a test scripts for requests, in place of the model's: the replies
// for one pattern are given in order and the last one is repeated. Plain
// data: not thread safe; the client guards it.
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "sim/pdm/request.h"

namespace sim::pdm {

class ScriptedReplies {
 public:
  // Appends `reply` to the replies of `matcher`; a pattern scripted earlier wins.
  void Add(RequestMatcher matcher, Reply reply);
  void Clear() { scripts_.clear(); }

  std::optional<Reply> Take(const Request& request);

 private:
  struct Script {
    RequestMatcher matcher;
    std::deque<Reply> replies;
  };

  std::vector<Script> scripts_;
};

}  // namespace sim::pdm
