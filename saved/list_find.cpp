// The find bar under the saved list and the parcels set aside: both only
// choose which rows the list shows.
#include "saved/saved_numbers.h"

#include "saved/find_bar.h"

#include <QLineEdit>
#include <QTableView>

namespace kesvane {

void SavedNumbers::open_find_bar() {
    QTableView* list = controls_.list;
    if (find_bar_ == nullptr) {
        find_bar_ = new FindBar(list->parentWidget());
        connect(find_bar_, &FindBar::wordsChanged, this, [this](const QString& words) {
            drag_ = DragState{};
            shown_->set_find(words);
        });
        connect(find_bar_, &FindBar::closeAsked, this, &SavedNumbers::close_find_bar);
    }
    if (find_bar_->isHidden()) {
        // The bar takes the bottom of the list's place; the window's layout
        // is otherwise as it was.
        const QRect place = list->geometry();
        const int height = find_bar_->sizeHint().height();
        list_height_ = place.height();
        list->resize(place.width(), place.height() - height);
        find_bar_->setGeometry(place.x(), place.y() + place.height() - height, place.width(),
                               height);
        find_bar_->show();
        find_bar_->raise();
    }
    find_bar_->focus_words();
}

void SavedNumbers::close_find_bar() {
    if (find_bar_ == nullptr || find_bar_->isHidden()) {
        return;
    }
    const int selected = selected_row();
    find_bar_->edit()->clear();
    find_bar_->hide();
    controls_.list->resize(controls_.list->width(), list_height_);
    controls_.list->setFocus(Qt::OtherFocusReason);
    // The row chosen among the found ones stays chosen among all.
    if (const int shown = shown_->shown_row(selected); shown >= 0) {
        controls_.list->selectRow(shown);
        controls_.list->scrollTo(shown_->index(shown, 0));
    }
}

void SavedNumbers::set_aside_after(int days) {
    shown_->set_aside_after(days);
}

void SavedNumbers::show_set_aside(bool shown) {
    shown_->show_set_aside(shown);
}

} // namespace kesvane
