#pragma once

// The middle of a bench's repeated measurements, which a machine shared with other work moves
// far less than their mean.

#include <algorithm>
#include <vector>

namespace mv::bench {

// The middle value of `values` (the upper of the two middle ones for an even count); 0 for none.
template<class T>
double median(std::vector<T> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return double(values[values.size() / 2]);
}

} // namespace mv::bench
