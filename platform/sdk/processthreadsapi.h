// Subset of the Windows SDK's processthreadsapi.h for the Linux build (see README.md).
#pragma once

#include "minwinbase.h"

// NOTE: security attributes are ignored, and a stack is never smaller than
// the system's default for a thread (the SDK takes dwStackSize as given).
EXTERN_C HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                                    LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                                    LPDWORD lpThreadId);
EXTERN_C DWORD WINAPI ResumeThread(HANDLE hThread);
EXTERN_C BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode);
EXTERN_C DWORD WINAPI GetThreadId(HANDLE Thread);
