// The saved rows as the list shows them: the rows a find has matched, less
// the parcels signed for long ago, unless those are asked for; then they
// show greyed, with the day they were signed for after the note. Filtering
// only chooses rows to show: the rows and the store stay as they are, and
// row r of the filter stands for the row source_row(r) of the rows.
#pragma once

#include "saved/saved_rows_model.h"

#include <QSortFilterProxyModel>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace kesvane {

// A text as a find compares it: compatibility forms folded (full-width
// letters and digits to their ASCII forms) and case folded.
QString find_folded(const QString& text);

class SavedRowsFilter : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit SavedRowsFilter(SavedRowsModel& rows, QObject* parent = nullptr);

    // Rows whose number, courier, note or state words hold `words`; empty
    // words match every row.
    void set_find(const QString& words);
    bool finding() const { return !needle_.isEmpty(); }
    // Folds every row's texts now, so that the first key typed costs no
    // more than the next ones.
    void prepare_find() const;

    // A parcel signed for more than `days` days ago is set aside; 0 sets
    // none aside.
    void set_aside_after(int days);
    int set_aside_days() const { return aside_days_; }
    // The rows set aside are shown too, greyed, with their day.
    void show_set_aside(bool shown);
    bool set_aside_shown() const { return aside_shown_; }
    // Whether source row `row` is one set aside (shown or not).
    bool set_aside(int source_row) const;

    // The clock, seconds since 1970; tests set their own.
    void set_clock(std::function<std::int64_t()> now);

    // Row mapping by numbers; -1 for a row not shown or out of range.
    int source_row(int shown_row) const;
    int shown_row(int source_row) const;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;

private:
    const QString& haystack(int row) const;
    void forget_all();
    void forget(const QModelIndex& top, const QModelIndex& bottom);
    std::int64_t signed_at(int row) const;

    SavedRowsModel& rows_;
    QString needle_;
    int aside_days_ = 0;
    bool aside_shown_ = false;
    std::function<std::int64_t()> now_;
    // Each row's texts as a find compares them, made when first needed.
    mutable std::vector<QString> folded_;
    mutable std::vector<bool> folded_made_;
};

} // namespace kesvane
