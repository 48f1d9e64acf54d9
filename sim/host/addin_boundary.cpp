#include "sim/host/addin_boundary.h"

#include <mutex>

namespace sim::host {
namespace {

// Sinks may run on any thread that fires, so the list is guarded.
std::mutex& EscapesGuard() {
  static std::mutex guard;
  return guard;
}

std::vector<std::wstring>& Escapes() {
  static std::vector<std::wstring> escapes;
  return escapes;
}

}  // namespace

void RecordEscapedException(std::wstring_view call, const char* message) noexcept {
  try {
    std::wstring line(call);
    line += L": ";
    for (const char* c = message; *c != '\0'; ++c) line += static_cast<wchar_t>(static_cast<unsigned char>(*c));
    std::lock_guard<std::mutex> lock(EscapesGuard());
    Escapes().push_back(std::move(line));
  } catch (...) {
    // Out of memory while recording: the call's answer still says it faulted.
  }
}

std::vector<std::wstring> EscapedExceptionsForTesting() {
  std::lock_guard<std::mutex> lock(EscapesGuard());
  return Escapes();
}

void ResetEscapedExceptionsForTesting() {
  std::lock_guard<std::mutex> lock(EscapesGuard());
  Escapes().clear();
}

}  // namespace sim::host
