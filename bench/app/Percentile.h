#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The value below which `fraction` of `values` lie (1.0: the largest); 0 for none.
inline double Percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t index = std::min(
        values.size() - 1, static_cast<std::size_t>(fraction * static_cast<double>(values.size())));
    return values[index];
}
