// One row moved to another place. No Qt, so that it builds wherever the
// store does.
#pragma once

#include <algorithm>
#include <vector>

namespace kesvane {

// Takes element `from` out and puts it back at index `to`; the elements
// between shift by one place. Indexes outside the vector change nothing.
template <class T> void move_element(std::vector<T>& items, int from, int to) {
    const int size = static_cast<int>(items.size());
    if (from < 0 || to < 0 || from >= size || to >= size || from == to) {
        return;
    }
    const auto first = items.begin();
    if (from < to) {
        std::rotate(first + from, first + from + 1, first + to + 1);
    } else {
        std::rotate(first + to, first + from, first + from + 1);
    }
}

} // namespace kesvane
