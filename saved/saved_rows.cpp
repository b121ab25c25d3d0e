/*
 * Each QTableWidget gets a hidden ListRows child that holds each row's stored record and its
 * texts, converted when first needed. The free functions below find or create that child through
 * rows_of and read rows from it, never from the cells. show_saved_rows and reorder_saved_rows
 * replace its records and call cells_changed. That marks every row stale, fills the rows in view
 * at once and starts a zero-interval timer that fills the rest kRowsPerSlice rows per timeout. A
 * paint of the viewport first fills any stale rows in view, and the two write functions hand the
 * rows to the store in display order.
 */
#include "saved/saved_rows.h"

#include "text/gbk_codec.h"
#include "text/qt_text.h"

#include <QEvent>
#include <QHash>
#include <QItemSelectionModel>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QTimer>

#include <array>

namespace kesvane {

namespace {

// Number, company and note, in field_of's order; RowTexts::converted uses one bit per column, so
// bits 0 to 2.
constexpr int kColumns = 3;
// Rows given their cells per idle slice: well under a millisecond each.
constexpr int kRowsPerSlice = 64;

// Any column other than 0 or 1 gives the note; saved_cell checks the range before calling.
const std::string& field_of(const TrackingRecord& record, int column) {
    return column == 0 ? record.number : column == 1 ? record.company : record.note;
}

// A byte of 0x80 or more means a multi-byte character; GBK is ASCII-compatible below that, so an
// all-ASCII field can skip the GBK conversion.
bool is_ascii(const std::string& bytes) {
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            return false;
        }
    }
    return true;
}

// The texts a row shows, converted from its stored bytes when first needed.
struct RowTexts {
    std::array<QString, kColumns> text;
    unsigned converted = 0; // bit c: text[c] holds column c's stored text
};

// The rows of one list and the state of its cells. Lives as a child of the
// list; watches the list's rows area to give rows their cells before they
// are painted.
class ListRows : public QObject {
    Q_OBJECT

public:
    // As the list's child the rows die with it and rows_of finds them with findChild. A zero
    // interval makes the timer fire whenever the event loop has nothing else to do.
    explicit ListRows(QTableWidget* list) : QObject(list), list_(list) {
        list->viewport()->installEventFilter(this);
        idle_.setInterval(0);
        connect(&idle_, &QTimer::timeout, this, [this] { fill_slice(); });
    }

    // Row r's stored bytes and its texts; both in display order.
    std::vector<TrackingRecord> rows;
    std::vector<RowTexts> texts;
    SavedRowDecorator decorator;

    // Converts a column only on its first request. For example, converted == 0b101 means number
    // and note are ready, so a request for column 1 converts the company and sets bit 1. The row
    // is not checked against the vector's size.
    const QString& text(int row, int column) {
        RowTexts& entry = texts[static_cast<size_t>(row)];
        if (!(entry.converted & (1u << column))) {
            entry.text[static_cast<size_t>(column)] =
                convert(field_of(rows[static_cast<size_t>(row)], column));
            entry.converted |= 1u << column;
        }
        return entry.text[static_cast<size_t>(column)];
    }

    // Every row's cells are out of date: refresh the rows in view now and
    // the others when idle.
    void cells_changed() {
        // Converted texts are kept; only the cells are stale, so a reorder or redecoration costs
        // item updates, not GBK conversions. next_ goes back to 0 so the idle fill scans from the
        // top.
        current_.assign(rows.size(), 0);
        next_ = 0;
        fill_in_view();
        if (!rows.empty()) {
            idle_.start();
        }
    }

    // Fills what is still stale at once; stopping the timer leaves no idle slice with nothing to
    // do.
    void fill_all() {
        fill(0, static_cast<int>(rows.size()) - 1);
        idle_.stop();
    }

protected:
    // Returning false lets the paint go on after the rows in view have their cells.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched == list_->viewport()) {
            // Filled quietly: the paint that follows shows the new texts.
            const QSignalBlocker quiet(list_->model());
            fill_in_view();
        }
        return false;
    }

private:
    // Non-ASCII conversions are remembered only for fields of at most 12 bytes and up to 256 of
    // them. A longer field, or any new one once the table is full, is converted again on each
    // call.
    QString convert(const std::string& bytes) {
        if (is_ascii(bytes)) {
            return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
        }
        // The same few courier names come again and again.
        const QByteArray key(bytes.data(), static_cast<qsizetype>(bytes.size()));
        const auto found = names_.constFind(key);
        if (found != names_.constEnd()) {
            return *found;
        }
        QString converted = to_qstring(bytes);
        if (bytes.size() <= 12 && names_.size() < 256) {
            names_.insert(key, converted);
        }
        return converted;
    }

    // Existing items are reused, so pictures or flags a decorator set stay unless it changes them.
    // The decorator runs after the texts, with the item of column 0.
    void fill_row(int row) {
        for (int column = 0; column < kColumns; ++column) {
            const QString& shown = text(row, column);
            if (QTableWidgetItem* item = list_->item(row, column)) {
                item->setText(shown);
            } else {
                list_->setItem(row, column, new QTableWidgetItem(shown));
            }
        }
        if (decorator) {
            decorator(row, rows[static_cast<size_t>(row)], list_->item(row, 0));
        }
        current_[static_cast<size_t>(row)] = 1;
    }

    // Clamps first to 0 and last to the row count, and skips rows whose cells are already current.
    void fill(int first, int last) {
        for (int row = std::max(first, 0); row <= last && row < static_cast<int>(rows.size());
             ++row) {
            if (!current_[static_cast<size_t>(row)]) {
                fill_row(row);
            }
        }
    }

    // rowAt gives -1 below the last row. For example, 10 rows in a viewport tall enough for 30
    // make last -1, so rows 0 to 9 are filled.
    void fill_in_view() {
        if (rows.empty()) {
            return;
        }
        const int first = std::max(list_->rowAt(0), 0);
        int last = list_->rowAt(list_->viewport()->height() - 1);
        if (last < 0) {
            last = static_cast<int>(rows.size()) - 1;
        }
        fill(first, last);
    }

    // Only rows actually filled count toward a slice, so rows a paint already filled are passed
    // over free. For example, 200 stale rows take slices 0–63, 64–127, 128–191 and 192–199, then
    // the timer stops.
    void fill_slice() {
        const int count = static_cast<int>(rows.size());
        int filled = 0;
        while (next_ < count && filled < kRowsPerSlice) {
            if (!current_[static_cast<size_t>(next_)]) {
                fill_row(next_);
                ++filled;
            }
            ++next_;
        }
        if (next_ >= count) {
            idle_.stop();
        }
    }

    QTableWidget* list_;
    std::vector<char> current_; // per row: its cells show its texts
    int next_ = 0;              // where the idle fill goes on
    QTimer idle_;
    QHash<QByteArray, QString> names_;
};

// The ListRows is made on first use, so every function works on a list that was never filled, as
// zero rows.
ListRows& rows_of(QTableWidget* list) {
    auto* rows = list->findChild<ListRows*>(QString(), Qt::FindDirectChildrenOnly);
    return rows != nullptr ? *rows : *new ListRows(list);
}

bool in_rows(ListRows& rows, int row) {
    return row >= 0 && row < static_cast<int>(rows.rows.size());
}

} // namespace

// selectedRows lists rows whose every column is selected; the first of them is taken. A list
// without a selection model has none.
int selected_saved_row(const QTableWidget* list) {
    if (list->selectionModel() == nullptr) {
        return -1;
    }
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

// Gives the stored bytes, not the converted text, so a field that is not valid GBK comes back
// unchanged.
std::string saved_cell(QTableWidget* list, int row, int column) {
    ListRows& rows = rows_of(list);
    if (!in_rows(rows, row) || column < 0 || column >= kColumns) {
        return {};
    }
    return field_of(rows.rows[static_cast<size_t>(row)], column);
}

TrackingRecord saved_row(QTableWidget* list, int row) {
    ListRows& rows = rows_of(list);
    return in_rows(rows, row) ? rows.rows[static_cast<size_t>(row)] : TrackingRecord{};
}

std::vector<TrackingRecord> saved_rows(QTableWidget* list) {
    return rows_of(list).rows;
}

// Every text goes back to unconverted, and the selection is cleared before the row count changes.
void show_saved_rows(QTableWidget* list, std::vector<TrackingRecord> records) {
    ListRows& rows = rows_of(list);
    rows.rows = std::move(records);
    rows.texts.assign(rows.rows.size(), RowTexts{});
    if (list->selectionModel() != nullptr) {
        list->selectionModel()->clear();
    }
    list->setRowCount(static_cast<int>(rows.rows.size()));
    rows.cells_changed();
}

// An order of the wrong length changes nothing. Records move together with their converted texts,
// so nothing is converted again, and the selection follows the old index. For example, order
// {2,0,1} with old row 0 selected selects new row 1. The row count stays, so setRowCount is not
// needed.
void reorder_saved_rows(QTableWidget* list, const std::vector<int>& order) {
    ListRows& rows = rows_of(list);
    if (order.size() != rows.rows.size()) {
        return;
    }
    const int selected = selected_saved_row(list);
    std::vector<TrackingRecord> records;
    std::vector<RowTexts> texts;
    records.reserve(order.size());
    texts.reserve(order.size());
    int selected_after = -1;
    for (const int from : order) {
        if (from == selected) {
            selected_after = static_cast<int>(records.size());
        }
        records.push_back(std::move(rows.rows[static_cast<size_t>(from)]));
        texts.push_back(std::move(rows.texts[static_cast<size_t>(from)]));
    }
    rows.rows = std::move(records);
    rows.texts = std::move(texts);
    rows.cells_changed();
    if (selected_after >= 0) {
        list->selectRow(selected_after);
    }
}

// Converts the whole column through text, so every row of that column is cached afterwards.
std::vector<QString> saved_column_texts(QTableWidget* list, int column) {
    ListRows& rows = rows_of(list);
    std::vector<QString> texts;
    texts.reserve(rows.rows.size());
    for (int row = 0; row < static_cast<int>(rows.rows.size()); ++row) {
        texts.push_back(rows.text(row, column));
    }
    return texts;
}

void finish_saved_rows(QTableWidget* list) {
    rows_of(list).fill_all();
}

// Marking all rows stale after setting the decorator makes the rows in view get it at once.
void set_saved_row_decorator(QTableWidget* list, SavedRowDecorator decorator) {
    rows_of(list).decorator = std::move(decorator);
    rows_of(list).cells_changed();
}

void redecorate_saved_rows(QTableWidget* list) {
    rows_of(list).cells_changed();
}

// Hands the rows themselves to write_in_place, display order being store order.
Done write_store_in_place(QTableWidget* list) {
    return write_in_place(rows_of(list).rows);
}

// count_records is read from the open store. When it holds more records than the list, for example
// 7 against 5 rows, records 6 and 7 are read and written after the 5 rows, so they are not lost.
Done rewrite_store_from_list(QTableWidget* list) {
    const std::vector<TrackingRecord>& shown = rows_of(list).rows;
    const int stored = count_records();
    if (stored <= static_cast<int>(shown.size())) {
        return rewrite_store(shown);
    }
    std::vector<TrackingRecord> records = shown;
    for (int n = static_cast<int>(shown.size()) + 1; n <= stored; ++n) {
        go_to_record(n);
        records.push_back(read_record());
    }
    return rewrite_store(records);
}

} // namespace kesvane

#include "saved_rows.moc"
