/*
 * Keeps a fixed-size log of marks being built and destroyed, and calls the unload check when the
 * last living mark goes.
 */
#include "core/base/StartupOrder.h"

namespace startup {
namespace {
constexpr std::size_t kCapacity = 128;
OrderEvent g_events[kCapacity] = {};
std::size_t g_count = 0;
std::size_t g_alive = 0;
UnloadCheck g_unloadCheck = nullptr;

void Record(bool built, const char* name) {
  // Events past the 128th are dropped; 64 marks, each built and destroyed, fill the log.
  if (g_count < kCapacity) g_events[g_count++] = OrderEvent{built, name};
}
}  // namespace

OrderMark::OrderMark(const char* name) : m_name(name) {
  Record(true, name);
  ++g_alive;
}

OrderMark::~OrderMark() {
  // Recorded before the count falls, so the check sees this last event too.
  Record(false, m_name);
  if (--g_alive == 0 && g_unloadCheck != nullptr) g_unloadCheck(g_events, g_count);
}

void SetUnloadCheck(UnloadCheck check) { g_unloadCheck = check; }

const OrderEvent* RecordedEvents(std::size_t& count) {
  count = g_count;
  return g_events;
}

}  // namespace startup
