// Subset of the Windows SDK's synchapi.h for the Linux build (see README.md).
#pragma once

#include "minwinbase.h"

// NOTE: named events are not supported: with a name, CreateEventW fails with
// ERROR_CALL_NOT_IMPLEMENTED. Security attributes are ignored.
EXTERN_C HANDLE WINAPI CreateEventW(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                                    LPCWSTR lpName);
EXTERN_C BOOL WINAPI SetEvent(HANDLE hEvent);
EXTERN_C BOOL WINAPI ResetEvent(HANDLE hEvent);

EXTERN_C DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds);
EXTERN_C DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll,
                                             DWORD dwMilliseconds);
EXTERN_C void WINAPI Sleep(DWORD dwMilliseconds);
