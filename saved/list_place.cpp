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
    // Places are counted in the rows the list shows.
    place.selected_row = selected_shown_row();
    if (place.selected_row >= 0) {
        place.selected_number = rows_->cell(shown_->source_row(place.selected_row), 0);
    }
    return place;
}

void SavedNumbers::restore_place(const ListPlace& place) {
    QTableView* list = controls_.list;
    // The scroll bar takes the new rows' range only once the view has laid
    // them out; until then a position past the old rows would be cut.
    list->doItemsLayout();
    const int count = shown_->rowCount();
    if (count == 0) {
        return;
    }
    int first_shown = place.first_shown_row;
    int row = -1;
    if (place.selected_row >= 0) {
        const auto same_number = [&place](const TrackingRecord& record) {
            return record.number == place.selected_number;
        };
        // The filter keeps the stored order: showing all, it shows them as
        // stored.
        if (count == rows_->count()) {
            row = nearest_row(rows_->records(), place.selected_row, same_number);
        } else {
            std::vector<TrackingRecord> shown_records;
            shown_records.reserve(static_cast<size_t>(count));
            for (int shown = 0; shown < count; ++shown) {
                shown_records.push_back(rows_->record(shown_->source_row(shown)));
            }
            row = nearest_row(shown_records, place.selected_row, same_number);
        }
    }
    if (row >= 0) {
        list->selectRow(row);
        first_shown = row - (place.selected_row - place.first_shown_row);
    }
    first_shown = std::clamp(first_shown, 0, count - 1);
    list->scrollTo(shown_->index(first_shown, 0), QAbstractItemView::PositionAtTop);
}

} // namespace kesvane
