// One request that reaches the simulated Kestrana client through its
// callback, the reply it gets, and the patterns by which tests pick
// requests out for scripted answers, faults and holds.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace sim::pdm {

enum class RequestKind { kPrep, kCall, kUtex };

const wchar_t* RequestKindName(RequestKind kind);

struct Request {
  RequestKind kind = RequestKind::kPrep;
  std::wstring text;  // the expression, the command or the text key
  std::wstring arg1;  // a Call's two arguments
  std::wstring arg2;

  // What patterns match: the text; for a Call the command, a blank and the
  // first argument (and a blank and the second, when it is not empty).
  std::wstring MatchText() const;
};

// What the client answers: the HRESULT of the callback's method and, when it
// succeeds, the text (Prep, Utex) or the value (Call).
struct Reply {
  HRESULT hr = S_OK;
  std::wstring text;
  LONG value = 0;

  static Reply Text(std::wstring text) { return Reply{S_OK, std::move(text), 0}; }
  static Reply Value(LONG value) { return Reply{S_OK, {}, value}; }
  static Reply Failure(HRESULT hr) { return Reply{hr, {}, 0}; }
};

// Picks requests out by kind and text.
class RequestMatcher {
 public:
  // Requests of this kind whose match text is exactly `text`.
  static RequestMatcher Exactly(RequestKind kind, std::wstring text);
  // Requests of this kind whose match text contains `text`.
  static RequestMatcher Containing(RequestKind kind, std::wstring text);
  // Every request of this kind.
  static RequestMatcher AnyOf(RequestKind kind);
  // Every request, whatever its kind.
  static RequestMatcher Every();

  bool Matches(const Request& request) const;
  bool operator==(const RequestMatcher&) const = default;

 private:
  enum class Mode { kExactly, kContaining, kAny, kEvery };
  RequestMatcher(RequestKind kind, Mode mode, std::wstring text) : kind_(kind), mode_(mode), text_(std::move(text)) {}

  RequestKind kind_;
  Mode mode_;
  std::wstring text_;
};

// The codes by which a call across apartments fails when the client program
// is gone (HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)) or busy.
inline constexpr HRESULT kServerUnavailable = static_cast<HRESULT>(0x800706BA);
inline constexpr HRESULT kCallRejected = static_cast<HRESULT>(0x80010001);  // RPC_E_CALL_REJECTED
// The client's error answer to an expression nested deeper than it reads.
inline constexpr HRESULT kNestedTooDeep = E_INVALIDARG;

}  // namespace sim::pdm
