// Whether the test runs on Wine rather than on Windows itself. A case that
// Wine answers differently from Windows is kept in a test of its own, which
// is skipped on Wine with the difference as its reason, so that it still
// checks our Linux layer against what Windows answers.
#pragma once

#include <windows.h>

inline bool RunningOnWine() {
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
