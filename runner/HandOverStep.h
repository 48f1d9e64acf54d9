// The `hand-over` step of zeld_pdm_requests: a new assembly of new
// components, made in a simulated Corvael of the step's own, is handed over
// to the PDM by the add-in's component manager (which this program links).
// The step's result names every document with the file name and the key
// that the PDM gave it.
#pragma once

#include <string>
#include <vector>

namespace runner {

// names[0] is the assembly, every further name a part in it; "Sub/Part" is
// a part of the new sub-assembly Sub, which the assembly places first;
// "Name=<path>" a part of the host's standard-parts library, opened from
// its file.
std::wstring RunHandOver(const std::vector<std::wstring>& names);

}  // namespace runner
