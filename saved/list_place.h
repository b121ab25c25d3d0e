// Where the user is in the saved list: the selected number and how far the
// list is scrolled, kept across a reload of the rows, so that a change made
// by another program does not throw the user out of place.
#pragma once

#include "saved/store/record_store.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace kesvane {

struct ListPlace {
    // The selected row and its number; -1 when no row is selected.
    int selected_row = -1;
    std::string selected_number; // stored bytes
    int first_shown_row = 0;     // the scroll position
};

// The row of `rows` that `matches`; of several, the one nearest `near_row`.
// -1 when none does.
template <class Match>
int nearest_row(const std::vector<TrackingRecord>& rows, int near_row, Match matches) {
    int found = -1;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        if (!matches(rows[static_cast<size_t>(row)])) {
            continue;
        }
        if (found < 0 || std::abs(row - near_row) < std::abs(found - near_row)) {
            found = row;
        }
    }
    return found;
}

} // namespace kesvane
