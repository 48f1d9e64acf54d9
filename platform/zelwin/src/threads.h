// What the window manager and the kernel objects tell each other about
// threads: identities for threads that CreateThread starts, and the input
// state of each queue, which MsgWaitForMultipleObjects waits for.
#pragma once

#include <windows.h>

namespace zelwin::detail {

// Kernel side (threads.cpp). The window manager calls these with its own lock
// held; the kernel never calls the window manager with its lock held.
// A message (or a quit request) reached the thread's queue.
void NoteMessagePosted(DWORD threadId);
// The thread read its queue (GetMessageW, PeekMessageW): what is waiting now
// is no longer new input, as on Windows.
void NoteQueueRead(DWORD threadId);

// Window manager side (windows.cpp).
// A thread id for a thread that does not run yet (CreateThread answers it at
// once); the new thread adopts it before anything else.
DWORD ReserveThreadId();
void AdoptThreadId(DWORD threadId);
// Forgets the calling thread's queue and windows now, as its end will, so
// that nothing can be posted to it once its handle is signalled.
void ForgetCurrentThreadQueue();

}  // namespace zelwin::detail
