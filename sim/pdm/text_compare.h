// Letter case does not count in the Kestrana client's names: fields,
// configuration sections and keys, symbols, message keys and stored paths.
#pragma once

#include <string>
#include <string_view>

namespace sim::pdm {

bool EqualsIgnoringCase(std::wstring_view a, std::wstring_view b);
std::wstring UpperCase(std::wstring_view text);

// Orders names without regard to case, for maps keyed by a PDM name.
struct IgnoringCaseLess {
  using is_transparent = void;
  bool operator()(std::wstring_view a, std::wstring_view b) const;
};

}  // namespace sim::pdm
