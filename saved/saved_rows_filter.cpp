/*
 * Folds texts for a find and chooses which source rows the proxy shows. A row is set aside when
 * its signing time is positive and more than aside_days_ days old. Set-aside rows are hidden
 * unless shown, and then greyed with their signing day after the note. Other rows must hold the
 * folded find text in their folded haystack. Haystacks are cached per source row, dropped on
 * structural changes and marked stale per row on dataChanged; each setter does nothing when its
 * value is unchanged, and otherwise refilters.
 */
#include "saved/saved_rows_filter.h"

#include <QColor>
#include <QDateTime>

#include <algorithm>

namespace kesvane {

namespace {

// Seconds in a day; aside_days_ * kDay is computed in 64 bits.
constexpr std::int64_t kDay = 24 * 60 * 60;

bool is_ascii(const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

} // namespace

// For example, full-width "ＳＦ" becomes "sf" through NFKC and then case folding; ASCII only needs
// case folding.
QString find_folded(const QString& text) {
    // ASCII is its own compatibility form; most numbers are ASCII.
    if (is_ascii(text)) {
        return text.toCaseFolded();
    }
    return text.normalized(QString::NormalizationForm_KC).toCaseFolded();
}

// The default clock is the system's current time in seconds.
SavedRowsFilter::SavedRowsFilter(SavedRowsModel& rows, QObject* parent)
    : QSortFilterProxyModel(parent), rows_(rows),
      now_([] { return QDateTime::currentSecsSinceEpoch(); }) {
    // Connected before the source is set: the folded texts are forgotten
    // before the filter looks at the rows again.
    connect(&rows, &QAbstractItemModel::modelReset, this, &SavedRowsFilter::forget_all);
    connect(&rows, &QAbstractItemModel::layoutChanged, this, &SavedRowsFilter::forget_all);
    connect(&rows, &QAbstractItemModel::rowsMoved, this, &SavedRowsFilter::forget_all);
    connect(&rows, &QAbstractItemModel::rowsInserted, this, &SavedRowsFilter::forget_all);
    connect(&rows, &QAbstractItemModel::rowsRemoved, this, &SavedRowsFilter::forget_all);
    connect(&rows, &QAbstractItemModel::dataChanged, this, &SavedRowsFilter::forget);
    // A new look (a state or its signing day) filters its row again.
    setFilterRole(kSignedAtRole);
    setFilterKeyColumn(kLookColumn);
    setSourceModel(&rows);
}

void SavedRowsFilter::set_find(const QString& words) {
    const QString needle = find_folded(words);
    if (needle == needle_) {
        return;
    }
    needle_ = needle;
    invalidateFilter();
}

// A negative number of days is taken as 0, which sets nothing aside.
void SavedRowsFilter::set_aside_after(int days) {
    days = std::max(days, 0);
    if (days == aside_days_) {
        return;
    }
    aside_days_ = days;
    invalidateFilter();
}

void SavedRowsFilter::show_set_aside(bool shown) {
    if (shown == aside_shown_) {
        return;
    }
    aside_shown_ = shown;
    invalidateFilter();
}

// Always refilters, since the rows set aside may differ under the new clock.
void SavedRowsFilter::set_clock(std::function<std::int64_t()> now) {
    now_ = std::move(now);
    invalidateFilter();
}

std::int64_t SavedRowsFilter::signed_at(int row) const {
    return rows_.index(row, kLookColumn).data(kSignedAtRole).toLongLong();
}

// A row never signed for (time 0 or less) is never set aside. The age must be strictly more than
// the limit: with 3 days, a parcel signed 3 days and 1 second ago is set aside, one signed exactly
// 3 days ago is not.
bool SavedRowsFilter::set_aside(int source_row) const {
    if (aside_days_ <= 0 || source_row < 0 || source_row >= rows_.count()) {
        return false;
    }
    const std::int64_t signed_time = signed_at(source_row);
    return signed_time > 0 && now_() - signed_time > aside_days_ * kDay;
}

// mapToSource gives an invalid index for a row outside the shown rows, hence -1.
int SavedRowsFilter::source_row(int shown_row) const {
    const QModelIndex source = mapToSource(index(shown_row, 0));
    return source.isValid() ? source.row() : -1;
}

int SavedRowsFilter::shown_row(int source_row) const {
    if (source_row < 0 || source_row >= rows_.count()) {
        return -1;
    }
    const QModelIndex shown = mapFromSource(rows_.index(source_row, 0));
    return shown.isValid() ? shown.row() : -1;
}

void SavedRowsFilter::prepare_find() const {
    for (int row = 0; row < rows_.count(); ++row) {
        haystack(row);
    }
}

// Only top-level rows exist; the set-aside test runs before the find, so a hidden row is never
// folded for it.
bool SavedRowsFilter::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const {
    if (source_parent.isValid()) {
        return false;
    }
    if (!aside_shown_ && set_aside(source_row)) {
        return false;
    }
    return needle_.isEmpty() || haystack(source_row).contains(needle_);
}

// Only set-aside rows, while they are shown, differ from the source. Column 2 gets the day after
// the note, two spaces apart, or the day alone when the note is empty.
QVariant SavedRowsFilter::data(const QModelIndex& index, int role) const {
    if (!aside_shown_ || aside_days_ <= 0 || !index.isValid() ||
        (role != Qt::ForegroundRole && role != Qt::DisplayRole)) {
        return QSortFilterProxyModel::data(index, role);
    }
    const int row = mapToSource(index).row();
    if (!set_aside(row)) {
        return QSortFilterProxyModel::data(index, role);
    }
    if (role == Qt::ForegroundRole) {
        return QColor(Qt::gray);
    }
    QString text = QSortFilterProxyModel::data(index, role).toString();
    if (index.column() == 2) {
        const QString day = QDateTime::fromSecsSinceEpoch(signed_at(row))
                                .date()
                                .toString(QStringLiteral("yyyy-MM-dd"));
        text += (text.isEmpty() ? QString() : QStringLiteral("  ")) +
                QString::fromUtf8("%1 已签收").arg(day);
    }
    return text;
}

// When the row count no longer matches the cache, the whole cache is dropped and rebuilt row by
// row. A haystack holds every column's display text plus the state words.
const QString& SavedRowsFilter::haystack(int row) const {
    const auto at = static_cast<size_t>(row);
    if (folded_.size() != static_cast<size_t>(rows_.count())) {
        folded_.assign(static_cast<size_t>(rows_.count()), QString());
        folded_made_.assign(static_cast<size_t>(rows_.count()), false);
    }
    if (!folded_made_[at]) {
        // Fields joined by a line break, which no typed find holds: a find
        // never matches across two of them.
        QString all;
        for (int column = 0; column < rows_.columnCount(); ++column) {
            all += rows_.index(row, column).data().toString() + QLatin1Char('\n');
        }
        all += rows_.index(row, kLookColumn).data(kStateWordsRole).toString();
        folded_[at] = find_folded(all);
        folded_made_[at] = true;
    }
    return folded_[at];
}

// Emptying the cache makes the next haystack call resize it to the new row count.
void SavedRowsFilter::forget_all() {
    folded_.clear();
    folded_made_.clear();
}

void SavedRowsFilter::forget(const QModelIndex& top, const QModelIndex& bottom) {
    // Marks only the changed rows stale; rows beyond the cache need nothing, since it is rebuilt
    // when sizes differ.
    for (int row = top.row(); row <= bottom.row() && row < static_cast<int>(folded_made_.size());
         ++row) {
        folded_made_[static_cast<size_t>(row)] = false;
    }
}

} // namespace kesvane
