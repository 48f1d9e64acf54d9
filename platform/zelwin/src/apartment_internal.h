// The COM apartments as the rest of the stand-in sees them: the COM runtime
// enters and leaves them, the window manager hands them their incoming calls.
#pragma once

#include <windows.h>

namespace zelwin::detail {

// The thread message that tells a single-threaded apartment a call waits for
// it; DispatchMessageW runs the call (see apartment.cpp). A number from the
// range of registered messages, which no other code here uses.
constexpr UINT kIncomingCallMessage = 0xC0DE;

// The first CoInitializeEx of a thread and its last CoUninitialize.
void EnterApartment(bool multithreaded);
void LeaveApartment();
// The thread ends: its apartment ends with it, whether or not it called
// CoUninitialize. Nothing is released then (the thread's objects may depend
// on what is already gone), as Windows releases nothing for such a thread.
void EndThreadApartment();

// Runs the oldest call waiting for the calling thread's apartment.
LRESULT DispatchIncomingCall();

}  // namespace zelwin::detail
