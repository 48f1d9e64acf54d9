// The order in which the module's globals are built and destroyed is part
// of its contract: unload must undo the construction exactly in reverse, so
// that no destructor meets an owner that is already gone. A mark placed after
// each global in Globals.cpp records "+name" when it is built and "-name"
// just before it is destroyed, so that a test can read the order. The log is
// constant-initialised and needs no construction of its own.
#pragma once

#include <cstddef>

namespace startup {

class OrderMark {
 public:
  explicit OrderMark(const char* name);
  ~OrderMark();
  OrderMark(const OrderMark&) = delete;
  OrderMark& operator=(const OrderMark&) = delete;

 private:
  const char* m_name;
};

struct OrderEvent {
  bool built;  // false: destroyed
  const char* name;
};

// The events recorded so far in this module, oldest first.
const OrderEvent* RecordedEvents(std::size_t& count);

// Called once the last global with a mark has been destroyed, with every
// event recorded; nothing runs after it but the class library's own module
// objects. It must not use any global of the module.
using UnloadCheck = void (*)(const OrderEvent* events, std::size_t count);
void SetUnloadCheck(UnloadCheck check);

}  // namespace startup

#define ZELD_STARTUP_MARK_CAT2(a, b) a##b
#define ZELD_STARTUP_MARK_CAT(a, b) ZELD_STARTUP_MARK_CAT2(a, b)
#define ZELD_STARTUP_MARK(name) static const startup::OrderMark ZELD_STARTUP_MARK_CAT(s_startupMark, __LINE__)(name)
