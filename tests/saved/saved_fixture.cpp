/*
 * Helpers shared by the saved-list tests write and read the store through RecordStore, converting
 * between the tests' UTF-8 and the file's GBK. They also answer the next modal window from a timer
 * and read rows and pixel points off the list view. store() rewrites the file and then reloads the
 * list, so each test starts with the list and the file equal.
 */
#include "tests/saved/saved_fixture.h"

#include "query/query_desk.h"
#include "saved/saved_numbers.h"
#include "saved/store/record_store.h"

#include "text/gbk_codec.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <memory>
#include <ostream>

namespace kesvane::testing {

// Lets gtest print Saved values in failure messages as {number, company, note}.
void PrintTo(const Saved& saved, std::ostream* out) {
    *out << "{" << saved.number << ", " << saved.company << ", " << saved.note << "}";
}

void write_store(const std::string& path, const std::vector<Saved>& records) {
    create_store_if_missing(path);
    RecordStore file;
    ASSERT_TRUE(file.open(path));
    // An existing store is emptied first, so the file ends up holding exactly these records, in
    // order. Each one is appended blank and then filled field by field, with names and values
    // converted to GBK.
    ASSERT_TRUE(file.clear());
    for (const Saved& record : records) {
        ASSERT_TRUE(file.append_blank());
        ASSERT_TRUE(file.write_field(gbk("单号"), gbk(record.number)));
        ASSERT_TRUE(file.write_field(gbk("公司"), gbk(record.company)));
        ASSERT_TRUE(file.write_field(gbk("备注"), gbk(record.note)));
    }
    file.close();
}

std::vector<Saved> read_store(const std::string& path) {
    RecordStore file;
    std::vector<Saved> records;
    // A store that does not open reads as no records, so a broken file compares equal to an empty
    // list.
    if (!file.open(path)) {
        return records;
    }
    // Walks from the first record count_records times with go_next, turning each field back from
    // GBK into UTF-8.
    file.go_first();
    const int count = file.count_records();
    for (int i = 0; i < count; ++i) {
        records.push_back({gbk_to_utf8(file.read_field(gbk("单号"))),
                           gbk_to_utf8(file.read_field(gbk("公司"))),
                           gbk_to_utf8(file.read_field(gbk("备注")))});
        file.go_next();
    }
    file.close();
    return records;
}

std::vector<Saved> numbered(int count) {
    std::vector<Saved> records;
    for (int i = 1; i <= count; ++i) {
        // numbered(3) gives "1", "2" and "3", each with courier 中通 and an empty note.
        records.push_back({std::to_string(i), "中通", ""});
    }
    return records;
}

// Arm this before the call that opens a modal window and blocks; the timer polls every 20 ms
// inside that window's event loop.
void answer_modal_window(std::function<void(QDialog*)> act) {
    auto* timer = new QTimer();
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, act] {
        auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Shown is not yet active: until the window system activates the
        // window, the focus set in it is no application focus (a slow build,
        // a sanitizer one say, shows the gap).
        if (window != nullptr && window->isVisible() && window->isActiveWindow()) {
            timer->stop();
            // Stopped before act runs, so a callback that blocks or opens another window is not
            // entered twice; deleteLater is used because the timer is still inside its own
            // timeout.
            timer->deleteLater();
            act(window);
            return;
        }
        // After 500 polls, about ten seconds at 20 ms, it records a failure instead of polling
        // forever.
        if (++*waited > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window came up";
        }
    });
    timer->start(20);
}

void SavedListFixture::store(const std::vector<Saved>& records) const {
    write_store(run_dir->store_file(), records);
    window->saved_numbers().reload();
}

// Reads columns 0 to 2 of every model row as display text, which compares directly with the UTF-8
// records.
std::vector<Saved> rows_of(QTableView* list) {
    const QAbstractItemModel* model = list->model();
    const auto text = [model](int row, int column) {
        return model->index(row, column).data().toString().toStdString();
    };
    std::vector<Saved> rows;
    for (int row = 0; row < model->rowCount(); ++row) {
        rows.push_back({text(row, 0), text(row, 1), text(row, 2)});
    }
    return rows;
}

std::vector<Saved> SavedListFixture::shown() const {
    return rows_of(list());
}

std::vector<std::string> SavedListFixture::shown_numbers() const {
    std::vector<std::string> numbers;
    for (const Saved& row : shown()) {
        numbers.push_back(row.number);
    }
    return numbers;
}

// The centre of the cell in viewport coordinates; callers that send events to the window handle
// map it to the window first.
QPoint SavedListFixture::row_point(int row, int column) const {
    return {list()->columnViewportPosition(column) + list()->columnWidth(column) / 2,
            list()->rowViewportPosition(row) + list()->rowHeight(row) / 2};
}

void SavedListFixture::query(const char* typed, int current) {
    // Checks courier item 2, makes `current` the current row, types the number and runs the query
    // desk's query directly.
    couriers()->item(2)->setCheckState(Qt::Checked);
    couriers()->setCurrentRow(current);
    number_box()->setText(QString::fromUtf8(typed));
    window->query_desk().run_query();
}

void SavedListFixture::click_row(int row) const {
    // A click at the row's centre on the viewport, which makes that row the selected one.
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, row_point(row));
}

} // namespace kesvane::testing
