// The system functions are C entry points: no C++ exception (bad_alloc from
// a container, above all) may leave them. Each body runs behind this
// barrier, which answers with the function's failure value.
#pragma once

#include <windows.h>

#include <new>

namespace zelwin::detail {

// Reports an exception other than bad_alloc that reached a system entry
// (thrown by a callback: a window procedure, a DllMain).
void ReportStoppedException();

template <typename Result, typename Body>
Result NoThrow(Result onFailure, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    ReportStoppedException();
  }
  return onFailure;
}

template <typename Body>
void NoThrowVoid(Body&& body) noexcept {
  try {
    body();
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  } catch (...) {
    ReportStoppedException();
  }
}

}  // namespace zelwin::detail
