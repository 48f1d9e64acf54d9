// HRESULTs as the host's trace prints them: the name of a code that the
// loading path meets, else "0x%08X".
#pragma once

#include <windows.h>

#include <string>

namespace sim::host {

std::wstring HResultText(HRESULT hr);

}  // namespace sim::host
