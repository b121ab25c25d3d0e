// Where the user is in the saved list: the selected number and how far the
// list is scrolled, kept across a reload of the rows, so that a change made
// by another program does not throw the user out of place.
#pragma once

#include <string>

class QTableWidget;

namespace kesvane {

struct ListPlace {
    // The selected row and its number; -1 when no row is selected.
    int selected_row = -1;
    std::string selected_number; // stored bytes
    int first_shown_row = 0;     // the scroll position
};

ListPlace list_place(QTableWidget* list);

// After the rows were replaced: the row with the selected number (of
// several, the one nearest the old row) is selected again and stays where
// it was in view; without that number nothing is selected and the list
// keeps its scroll position, as far as the rows reach.
void restore_list_place(QTableWidget* list, const ListPlace& place);

} // namespace kesvane
