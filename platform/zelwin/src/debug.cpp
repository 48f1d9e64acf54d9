// The last-error code of each thread and the debugger output.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "guard.h"
#include "text.h"
#include "zelwin/desktop.h"

namespace {

// A plain value: a thread_local with a destructor would pin the library.
thread_local DWORD lastError = ERROR_SUCCESS;

struct DebugOutput {
  std::mutex guard;
  zelwin::DebugOutputListener listener;
};

DebugOutput& Output() {
  static DebugOutput& output = *new DebugOutput;  // outlives every module's static destructors
  return output;
}

bool EchoToStderr() {
  const char* value = std::getenv("ZELWIN_DEBUG_OUTPUT");
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

namespace zelwin {

void SetDebugOutputListener(DebugOutputListener listener) {
  std::lock_guard<std::mutex> lock(Output().guard);
  Output().listener = std::move(listener);
}

void ClearDebugOutputListener() { SetDebugOutputListener(nullptr); }

}  // namespace zelwin

namespace zelwin::detail {

void ReportStoppedException() {
  OutputDebugStringW(L"zelwin: an exception from a callback was stopped at a system function\n");
  SetLastError(ERROR_INVALID_FUNCTION);
}

}  // namespace zelwin::detail

extern "C" {

DWORD WINAPI GetLastError(void) { return lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
  const DWORD preserved = lastError;
  try {
    const std::wstring text(zelwin::detail::ViewOrEmpty(lpOutputString));
    zelwin::DebugOutputListener listener;
    {
      std::lock_guard<std::mutex> lock(Output().guard);
      listener = Output().listener;
    }
    if (listener) {
      listener(text);
    } else if (EchoToStderr()) {
      std::fputs(zelwin::detail::ToUtf8(text).c_str(), stderr);
    }
  } catch (...) {
    // Debugger output is best effort: a line that cannot be delivered is lost, as
    // on Windows when no debugger listens.
  }
  lastError = preserved;
}

}  // extern "C"
