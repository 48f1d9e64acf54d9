#include "sim/pdm/incoming_call.h"

namespace sim::pdm {
namespace {

thread_local DWORD currentCaller = 0;

}  // namespace

IncomingCall::IncomingCall(DWORD callerThreadId) : outer_(currentCaller) { currentCaller = callerThreadId; }

IncomingCall::~IncomingCall() { currentCaller = outer_; }

DWORD IncomingCall::CallerThreadId() { return currentCaller; }

}  // namespace sim::pdm
