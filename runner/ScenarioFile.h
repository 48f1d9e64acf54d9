// A scenario file as both programs read it: its steps, and its name and
// folder (the runner prints the name; fixtures are found in the folder).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/Scenario.h"

namespace runner {

struct ScenarioFile {
  std::vector<Step> steps;
  std::wstring name;
  std::wstring folder;  // with its separator; "" for a bare file name
};

// The largest file that the programs read: a scenario or a fixture of many
// thousand documents holds a few megabytes, and anything much larger is
// not one.
inline constexpr std::uintmax_t kInputFileLimit = 8 * 1024 * 1024;

// A file path given as text (UTF-16), as the file functions take it on
// either build: an argument is decoded from UTF-8 first, never byte by byte.
std::filesystem::path FilePath(const std::wstring& path);

// Why the file cannot be read as a scenario or fixture: missing, a folder,
// a device or anything else that is not a plain file, or larger than the
// limit; "" when it can be read.
std::wstring InputFileRefusal(const std::filesystem::path& path);

// The parsed file, or nothing after the reason ("<path>:<line>: ...") went
// to errors. The path is UTF-8, as the command line gives it.
std::optional<ScenarioFile> ReadScenarioFile(const std::string& path, ScenarioProgram program, std::ostream& errors);

}  // namespace runner
