// What the stand-in's other files ask of the loader.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace zelwin::detail {

// The base address of the executable's image.
HMODULE ExecutableModule();

// The module loaded in the process whose path (full, without regard to case)
// or, for a bare name, whose file name is nameOrPath; null when none is.
HMODULE FindLoadedModule(std::wstring_view nameOrPath);

// The path of a loaded module (see GetModuleFileNameW); empty when hModule
// is not the base address of one.
std::wstring ModulePath(HMODULE hModule);

}  // namespace zelwin::detail
