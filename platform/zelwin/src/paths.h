// Path resolution shared by the file functions and the loader.
#pragma once

#include <filesystem>
#include <string_view>

namespace zelwin::detail {

// base joined with a relative Windows path ("\" or "/" separated), each
// name resolved without regard to case against what exists below base.
std::filesystem::path ResolveBelow(const std::filesystem::path& base, std::wstring_view relative);

}  // namespace zelwin::detail
