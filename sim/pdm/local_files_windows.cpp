/*
 * Takes the path unchanged, since it is already local here.
 */
#include "sim/pdm/local_files.h"

namespace sim::pdm {

std::filesystem::path LocalPathOf(std::wstring_view windowsPath) { return std::filesystem::path(windowsPath); }

}  // namespace sim::pdm
