// The find bar under the saved list and the parcels set aside, which only
// choose the rows the list shows, and the columns' widths beside states.
#include "saved/saved_numbers.h"

#include "saved/find_bar.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>

#include <algorithm>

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
        shown_->prepare_find();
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

void SavedNumbers::fit_columns_to_states(bool states_shown) {
    states_shown_ = states_shown;
    QTableView* list = controls_.list;
    std::vector<int> widths = built_widths_;
    if (states_shown && widths.size() == 3) {
        const QFontMetrics metrics(list->font());
        QStyle* style = list->style();
        // As the item delegate lays out a cell: a margin each side of the
        // text, and the picture with its own margin before it.
        const int margins =
            2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1) + 2;
        const int picture = list->iconSize().isValid() && list->iconSize().width() > 0
                                ? list->iconSize().width()
                                : style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
        const int all = widths[0] + widths[1] + widths[2];
        widths[0] = std::max(
            widths[0], metrics.horizontalAdvance(QStringLiteral("SF1234567890123")) + margins);
        widths[1] =
            std::max(widths[1], picture + margins + 2 +
                                    metrics.horizontalAdvance(QString::fromUtf8("中国邮政")));
        widths[2] = std::max(all - widths[0] - widths[1], 40);
    }
    for (int column = 0; column < static_cast<int>(widths.size()); ++column) {
        list->setColumnWidth(column, widths[static_cast<size_t>(column)]);
    }
}

void SavedNumbers::set_aside_after(int days) {
    shown_->set_aside_after(days);
}

void SavedNumbers::show_set_aside(bool shown) {
    shown_->show_set_aside(shown);
}

bool SavedNumbers::is_set_aside(int row) const {
    return shown_->set_aside(row);
}

} // namespace kesvane
