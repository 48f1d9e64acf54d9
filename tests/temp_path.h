// Temporary files and folders of the tests, named per process, so that two
// runs of one test program at the same time never share one.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace zeltest {

// "<temp>/<stem>_<process id><extension>".
inline std::filesystem::path ProcessTempPath(const std::string& stem, const std::string& extension = "") {
  return std::filesystem::temp_directory_path() / (stem + "_" + std::to_string(GetCurrentProcessId()) + extension);
}

}  // namespace zeltest
