#pragma once

// The value below which a share of a set of measurements lies, as the
// decoder's stages read noise floors and mark levels from them.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace tinkvell::decoder::internal {

// The value at `fraction` (0 to 1) of `values` sorted, rounded down to an
// element; 0 for none.
[[nodiscard]] inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    const auto k = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(k), values.end());
    return values[k];
}

} // namespace tinkvell::decoder::internal
