// Keeping the user's place in the saved list across a reload: after the rows
// were replaced, the row with the selected number (of several, the one
// nearest the old row) is selected again and stays where it was in view;
// without that number nothing is selected and the list keeps its scroll
// position, as far as the rows reach.
#include "saved/saved_numbers.h"

#include <QTableView>

#include <algorithm>

namespace kesvane {

ListPlace SavedNumbers::place() const {
    ListPlace place;
    place.first_shown_row = std::max(controls_.list->rowAt(0), 0);
    place.selected_row = selected_row();
    if (place.selected_row >= 0) {
        place.selected_number = rows_->cell(place.selected_row, 0);
    }
    return place;
}

void SavedNumbers::restore_place(const ListPlace& place) {
    QTableView* list = controls_.list;
    // The scroll bar takes the new rows' range only once the view has laid
    // them out; until then a position past the old rows would be cut.
    list->doItemsLayout();
    if (rows_->count() == 0) {
        return;
    }
    int first_shown = place.first_shown_row;
    const int row = place.selected_row < 0
                        ? -1
                        : nearest_row(rows_->records(), place.selected_row,
                                      [&place](const TrackingRecord& record) {
                                          return record.number == place.selected_number;
                                      });
    if (row >= 0) {
        list->selectRow(row);
        first_shown = row - (place.selected_row - place.first_shown_row);
    }
    first_shown = std::clamp(first_shown, 0, rows_->count() - 1);
    list->scrollTo(rows_->index(first_shown, 0), QAbstractItemView::PositionAtTop);
}

} // namespace kesvane
