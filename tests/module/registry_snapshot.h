// The whole of a registry root as text, read with the SDK's enumeration
// calls, so that a test can compare the registry before and after.
#pragma once

#include <windows.h>

#include <string>

std::wstring RegistrySnapshot(HKEY root);
