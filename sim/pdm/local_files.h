// Places the local files and folders of a PDM model (the configuration files
// and library folders that the PDM's configuration names) where the add-in
// finds them: below the file root of the Linux stand-in, on Windows at
// their paths.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>
#include <string_view>

#include "sim/pdm/pdm_model.h"

namespace sim::pdm {

// Writes every file (its lines with CR LF, in its encoding; ANSI through the
// system's code page) and makes every folder, with the folders above them.
// E_FAIL with the path in *error when one cannot be written.
HRESULT PlaceLocalFiles(const PdmModel& model, std::wstring* error);

// Where a Windows path is on this system's file system.
std::filesystem::path LocalPathOf(std::wstring_view windowsPath);

}  // namespace sim::pdm
