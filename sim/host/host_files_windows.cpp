#include "sim/host/host_files.h"

namespace sim::host {

std::filesystem::path HostFilePath(std::wstring_view windowsPath) { return std::filesystem::path(windowsPath); }

}  // namespace sim::host
