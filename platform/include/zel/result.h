// How HRESULTs travel: returned, logged or explicitly discarded, never
// silently dropped. And the one guard that stops a C++ exception at a COM
// entry point.
#pragma once

#include <exception>
#include <new>
#include <string>
#include <utility>

#include "zel/diag.h"

// Returns a failing HRESULT unchanged to the caller.
#define RETURN_IF_FAILED(expr)                  \
  do {                                          \
    const HRESULT zel_hr_ = (expr);             \
    if (FAILED(zel_hr_)) return zel_hr_;        \
  } while (0)

// Returns hr when the condition holds.
#define RETURN_HR_IF(hr, condition)             \
  do {                                          \
    if (condition) return (hr);                 \
  } while (0)

// Reports a failing HRESULT to the debugger output and yields it.
#define LOG_IF_FAILED(expr) ::zel::LogIfFailed(__FILE__, __LINE__, #expr, (expr))

// Marks a result that the operation's contract says to ignore.
#define IGNORE_RESULT(expr) static_cast<void>(expr)

namespace zel {

inline HRESULT LogIfFailed(const char* file, int line, const char* expression, HRESULT hr) {
  if (FAILED(hr)) ReportFailure(file, line, expression, hr);
  return hr;
}

void ReportEscapedException(const char* entry, const char* what);

// Runs the body of a COM entry point (export, interface method, sink
// handler). An exception that escapes the body is reported and answered with
// onException, so that none crosses into the caller.
template <typename Result, typename Body>
Result GuardComEntryWith(const char* entry, Result onException, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    ReportEscapedException(entry, "out of memory");
  } catch (const std::exception& e) {
    ReportEscapedException(entry, e.what());
  } catch (...) {
    ReportEscapedException(entry, "unknown exception");
  }
  return onException;
}

// The same for a body that returns an HRESULT: an escaping exception is E_FAIL.
template <typename Body>
HRESULT GuardComEntry(const char* entry, Body&& body) noexcept {
  return GuardComEntryWith<HRESULT>(entry, E_FAIL, std::forward<Body>(body));
}

}  // namespace zel
