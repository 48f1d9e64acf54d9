/*
 * Turns the Windows path into a local one through zelwin::MapPath.
 */
#include "sim/pdm/local_files.h"

#include <zelwin/files.h>

namespace sim::pdm {

std::filesystem::path LocalPathOf(std::wstring_view windowsPath) { return zelwin::MapPath(windowsPath); }

}  // namespace sim::pdm
