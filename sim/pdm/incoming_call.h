// The thread that made the call now arriving on this thread. A proxy of the
// simulator that carries a call across apartments says so for the time of
// the call; the real runtime's proxies (Windows) do not tell, and then the
// caller is 0.
#pragma once

#include <windows.h>

namespace sim::pdm {

class IncomingCall {
 public:
  explicit IncomingCall(DWORD callerThreadId);
  ~IncomingCall();
  IncomingCall(const IncomingCall&) = delete;
  IncomingCall& operator=(const IncomingCall&) = delete;

  static DWORD CallerThreadId();

 private:
  DWORD outer_;  // a call nested in another keeps the outer one's caller for afterwards
};

}  // namespace sim::pdm
