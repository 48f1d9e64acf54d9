// Where the simulated host writes a Windows path: through the file root of
// the operating system's stand-in on Linux, as it is on Windows.
#pragma once

#include <filesystem>
#include <string_view>

namespace sim::host {

std::filesystem::path HostFilePath(std::wstring_view windowsPath);

}  // namespace sim::host
