// The one answer of every sink map entry that serves no event, and of the
// commands' selection hooks that a command does not serve: E_NOTIMPL, no
// argument read.
#pragma once

#include <windows.h>

HRESULT ReturnNotImplemented();
