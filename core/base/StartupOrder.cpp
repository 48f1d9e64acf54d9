#include "core/base/StartupOrder.h"

namespace startup {
namespace {
constexpr std::size_t kCapacity = 128;
OrderEvent g_events[kCapacity] = {};
std::size_t g_count = 0;

void Record(bool built, const char* name) {
  if (g_count < kCapacity) g_events[g_count++] = OrderEvent{built, name};
}
}  // namespace

OrderMark::OrderMark(const char* name) : m_name(name) { Record(true, name); }
OrderMark::~OrderMark() { Record(false, m_name); }

const OrderEvent* RecordedEvents(std::size_t& count) {
  count = g_count;
  return g_events;
}

}  // namespace startup
