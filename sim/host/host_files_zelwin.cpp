#include "sim/host/host_files.h"

#include "zelwin/files.h"

namespace sim::host {

std::filesystem::path HostFilePath(std::wstring_view windowsPath) { return zelwin::MapPath(windowsPath); }

}  // namespace sim::host
