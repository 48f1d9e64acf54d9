// Subset of the Windows SDK's handleapi.h for the Linux build (see README.md).
#pragma once

#include "windef.h"

#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)

EXTERN_C BOOL WINAPI CloseHandle(HANDLE hObject);
