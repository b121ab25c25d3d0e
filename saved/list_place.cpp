#include "saved/list_place.h"

#include "saved/saved_rows.h"

#include <QTableWidget>

#include <algorithm>
#include <cstdlib>

namespace kesvane {

namespace {

int row_with_number(QTableWidget* list, const std::string& number, int near_row) {
    int found = -1;
    for (int row = 0; row < list->rowCount(); ++row) {
        if (saved_cell(list, row, 0) != number) {
            continue;
        }
        if (found < 0 || std::abs(row - near_row) < std::abs(found - near_row)) {
            found = row;
        }
    }
    return found;
}

} // namespace

ListPlace list_place(QTableWidget* list) {
    ListPlace place;
    place.first_shown_row = std::max(list->rowAt(0), 0);
    place.selected_row = selected_saved_row(list);
    if (place.selected_row >= 0) {
        place.selected_number = saved_cell(list, place.selected_row, 0);
    }
    return place;
}

void restore_list_place(QTableWidget* list, const ListPlace& place) {
    // The scroll bar takes the new rows' range only once the view has laid
    // them out; until then a position past the old rows would be cut.
    list->doItemsLayout();
    if (list->rowCount() == 0) {
        return;
    }
    int first_shown = place.first_shown_row;
    const int row = place.selected_row < 0
                        ? -1
                        : row_with_number(list, place.selected_number, place.selected_row);
    if (row >= 0) {
        list->selectRow(row);
        first_shown = row - (place.selected_row - place.first_shown_row);
    }
    first_shown = std::clamp(first_shown, 0, list->rowCount() - 1);
    list->scrollTo(list->model()->index(first_shown, 0), QAbstractItemView::PositionAtTop);
}

} // namespace kesvane
