#include "sim/pdm/scripted_replies.h"

#include <algorithm>

namespace sim::pdm {

void ScriptedReplies::Add(RequestMatcher matcher, Reply reply) {
  const auto it =
      std::find_if(scripts_.begin(), scripts_.end(), [&](const Script& script) { return script.matcher == matcher; });
  if (it != scripts_.end()) {
    it->replies.push_back(std::move(reply));
    return;
  }
  scripts_.push_back(Script{std::move(matcher), {std::move(reply)}});
}

std::optional<Reply> ScriptedReplies::Take(const Request& request) {
  for (Script& script : scripts_) {
    if (!script.matcher.Matches(request)) continue;
    Reply reply = script.replies.front();
    if (script.replies.size() > 1) script.replies.pop_front();
    return reply;
  }
  return std::nullopt;
}

}  // namespace sim::pdm
