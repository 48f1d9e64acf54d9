#include "sim/pdm/request.h"

namespace sim::pdm {

const wchar_t* RequestKindName(RequestKind kind) {
  switch (kind) {
    case RequestKind::kPrep:
      return L"Prep";
    case RequestKind::kCall:
      return L"Call";
    case RequestKind::kUtex:
      return L"Utex";
  }
  return L"?";
}

std::wstring Request::MatchText() const {
  if (kind != RequestKind::kCall) return text;
  std::wstring match = text;
  if (!arg1.empty() || !arg2.empty()) match += L' ' + arg1;
  if (!arg2.empty()) match += L' ' + arg2;
  return match;
}

RequestMatcher RequestMatcher::Exactly(RequestKind kind, std::wstring text) {
  return RequestMatcher(kind, Mode::kExactly, std::move(text));
}

RequestMatcher RequestMatcher::Containing(RequestKind kind, std::wstring text) {
  return RequestMatcher(kind, Mode::kContaining, std::move(text));
}

RequestMatcher RequestMatcher::AnyOf(RequestKind kind) { return RequestMatcher(kind, Mode::kAny, {}); }

RequestMatcher RequestMatcher::Every() { return RequestMatcher(RequestKind::kPrep, Mode::kEvery, {}); }

bool RequestMatcher::Matches(const Request& request) const {
  if (mode_ == Mode::kEvery) return true;
  if (request.kind != kind_) return false;
  switch (mode_) {
    case Mode::kExactly:
      return request.MatchText() == text_;
    case Mode::kContaining:
      return request.MatchText().find(text_) != std::wstring::npos;
    case Mode::kAny:
    case Mode::kEvery:
      return true;
  }
  return false;
}

}  // namespace sim::pdm
