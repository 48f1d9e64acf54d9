// The border between the simulated host and add-in code. Every call that the
// host makes into the add-in (exports, the server, event sinks) crosses it
// here: a C++ exception that escapes the add-in is caught, recorded for the
// tests (which fail when anything escaped) and answered as a server fault,
// which is what a caller across a COM boundary would see.
#pragma once

#include <windows.h>

#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace sim::host {

// Records "<call>: <message>" in the process-wide list.
void RecordEscapedException(std::wstring_view call, const char* message) noexcept;

// Every exception that escaped the add-in since the last reset, oldest first.
std::vector<std::wstring> EscapedExceptionsForTesting();
void ResetEscapedExceptionsForTesting();

// Runs `body` (returning an HRESULT) as a call into the add-in named `call`.
template <typename Body>
HRESULT CallIntoAddIn(std::wstring_view call, Body&& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    RecordEscapedException(call, "out of memory");
  } catch (const std::exception& e) {
    RecordEscapedException(call, e.what());
  } catch (...) {
    RecordEscapedException(call, "unknown exception");
  }
  return RPC_E_SERVERFAULT;
}

}  // namespace sim::host
