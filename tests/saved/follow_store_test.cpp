// The saved list following its file: changes another program makes to the
// store are shown after a short settling time, one reload per burst; the
// program's own writes are not reloaded a second time; nothing is reloaded
// while a window is open or a drag goes on, and the list catches up after;
// the selected number and the scroll position stay; a store that turns
// unreadable is told once and the rows stay. Reloads are counted from the
// log line every reload writes under kesvane.store.
#include "tests/saved/saved_fixture.h"

#include "saved/saved_numbers.h"
#include "saved/store_watcher.h"

#include "saved/store/record_store.h"

#include <QComboBox>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kesvane::testing {
namespace {

int g_reloads = 0;
// Every kesvane.store line, in order.
std::vector<std::string> g_lines;

// What the watcher says after its look.
constexpr const char* kNothingNew = "the store on disk is what the list shows";
constexpr const char* kPutOff = "the list is busy";
constexpr const char* kStillBroken = "following the store";

void count_reloads(QtMsgType, const QMessageLogContext& context, const QString& message) {
    if (context.category == nullptr || QByteArray(context.category) != "kesvane.store") {
        return;
    }
    g_lines.push_back(message.toStdString());
    if (message.startsWith(QStringLiteral("the saved list shows"))) {
        ++g_reloads;
    }
}

std::vector<std::string> numbers_of(const std::vector<Saved>& records) {
    std::vector<std::string> numbers;
    for (const Saved& record : records) {
        numbers.push_back(record.number);
    }
    return numbers;
}

class FollowStoreTest : public SavedListFixture {
protected:
    void SetUp() override {
        SavedListFixture::SetUp();
        QLoggingCategory::setFilterRules(
            QStringLiteral("kesvane.store.info=true\nkesvane.store.debug=true"));
        g_lines.clear();
        previous_handler_ = qInstallMessageHandler(count_reloads);
    }

    void TearDown() override {
        qInstallMessageHandler(previous_handler_);
        QLoggingCategory::setFilterRules(QString());
        SavedListFixture::TearDown();
    }

    // The list shows `records` and follows the store from now on.
    void follow(const std::vector<Saved>& records) {
        store(records);
        window->saved_numbers().follow_store();
        looked_at(kNothingNew);
        g_reloads = 0;
    }

    // Touches the store's folder and waits until the watcher has looked at
    // the store since then and said `outcome`: every change made before has
    // been looked at, and a look that would reload has had its chance.
    void looked_at(const char* outcome) {
        const size_t mark = g_lines.size();
        // A new name each time: a file written again is no change of the folder.
        write_file((run_dir->path() / ("touch" + std::to_string(++touches_))).string(), "");
        ASSERT_TRUE(wait_until(
            [&] {
                for (size_t line = mark; line < g_lines.size(); ++line) {
                    if (g_lines[line].rfind(outcome, 0) == 0) {
                        return true;
                    }
                }
                return false;
            },
            30000))
            << "no look said: " << outcome << "; said: " << ::testing::PrintToString(g_lines);
    }

    std::string other_file() const { return (run_dir->path() / "other.edb").string(); }

    // Another program's whole-store rewrite: a new file renamed over.
    void rename_over(const std::vector<Saved>& records) const {
        write_store(other_file(), records);
        std::filesystem::rename(other_file(), run_dir->store_file());
    }

    // Another program writing the file in place, cutting it to its new size.
    void write_in_place(const std::vector<Saved>& records) const {
        write_file(run_dir->store_file(), store_bytes_of(records));
    }

    std::string store_bytes_of(const std::vector<Saved>& records) const {
        write_store(other_file(), records);
        const std::string bytes = read_file(other_file());
        std::filesystem::remove(other_file());
        return bytes;
    }

    // Another copy of the program adding a record to the file in place.
    void append_in_place(const char* number) const {
        RecordStore file;
        ASSERT_TRUE(file.open(run_dir->store_file()));
        ASSERT_TRUE(file.append_blank());
        ASSERT_TRUE(file.write_field(number_field(), number));
        file.close();
    }

    bool shows(const std::vector<std::string>& numbers, int within_ms = 2000) const {
        return wait_until([&] { return shown_numbers() == numbers; }, within_ms);
    }

    QWindow* handle() const { return window->windowHandle(); }
    QPoint in_window(int row) const { return list()->viewport()->mapTo(window, row_point(row)); }

private:
    QtMessageHandler previous_handler_ = nullptr;
    int touches_ = 0;
};

TEST_F(FollowStoreTest, AnotherProgramsChangesAreShownWithOneReload) {
    const struct {
        const char* change;
        std::function<void()> make;
        std::vector<std::string> shown;
    } cases[] = {
        {"a record added in place", [this] { append_in_place("4"); }, {"1", "2", "3", "4"}},
        {"a rewrite renamed over the file",
         [this] {
             rename_over({{"9", "EMS", ""}, {"1", "中通", ""}});
         },
         {"9", "1"}},
        {"a shorter file written in place", [this] { write_in_place(numbered(1)); }, {"1"}},
    };
    for (const auto& c : cases) {
        follow(numbered(3));
        c.make();
        EXPECT_TRUE(shows(c.shown)) << c.change;
        looked_at(kNothingNew);
        EXPECT_EQ(g_reloads, 1) << c.change;
        EXPECT_EQ(shown(), stored()) << c.change;
    }
}

TEST_F(FollowStoreTest, ABurstOfChangesIsReloadedOnce) {
    follow(numbered(3));
    std::vector<std::string> burst;
    for (int count = 4; count <= 8; ++count) {
        burst.push_back(store_bytes_of(numbered(count)));
    }
    for (const std::string& bytes : burst) {
        write_file(run_dir->store_file(), bytes);
        QCoreApplication::processEvents();
    }
    EXPECT_TRUE(shows(numbers_of(numbered(8))));
    looked_at(kNothingNew);
    EXPECT_EQ(g_reloads, 1);
}

TEST_F(FollowStoreTest, TheProgramsOwnWritesAreNotReloadedAgain) {
    SavedNumbers& saved = window->saved_numbers();
    const QString csv = QString::fromStdString((run_dir->path() / "import.csv").string());
    write_file(csv.toStdString(), "\xEF\xBB\xBF单号,公司,备注\r\nIMP1,EMS,\r\n");
    const struct {
        const char* write;
        std::function<void()> act;
        int own_reloads;
    } cases[] = {
        {"auto-save",
         [&] {
             const bool was_on = saved.auto_save_enabled();
             if (!was_on) {
                 saved.toggle_auto_save();
             }
             saved.number_queried("Q1", "EMS");
             if (!was_on) {
                 saved.toggle_auto_save();
             }
         },
         1},
        {"sort", [&] { saved.sort_by_column(0); }, 0},
        {"delete",
         [&] {
             click_row(1);
             saved.delete_selected();
         },
         1},
        {"clear", [&] { saved.clear_all(); }, 1},
        {"import", [&] { saved.import_from(csv); }, 1},
        {"add",
         [&] {
             answer_modal_window([](QDialog* add) {
                 find_control<QLineEdit>(add, "编辑框_单号")->setText(QStringLiteral("A1"));
                 find_control<QPushButton>(add, "添加按钮")->click();
                 add->reject();
             });
             saved.open_add_window();
         },
         1},
        {"edit",
         [&] {
             click_row(0);
             answer_modal_window([](QDialog* edit) {
                 find_control<QLineEdit>(edit, "编辑框_单号")->setText(QStringLiteral("E1"));
                 find_control<QPushButton>(edit, "编辑按钮")->click();
             });
             saved.open_edit_window();
         },
         1},
        {"drag",
         [&] {
             QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, in_window(0));
             QTest::mouseMove(handle(), in_window(0) + QPoint(3, 1));
             QTest::mouseMove(handle(), in_window(2));
             QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, in_window(2));
         },
         1},
    };
    for (const auto& c : cases) {
        follow({{"3", "中通", ""}, {"1", "EMS", ""}, {"2", "EMS", ""}});
        const std::string before = store_bytes();
        c.act();
        EXPECT_NE(store_bytes(), before) << c.write << " wrote nothing";
        looked_at(kNothingNew);
        EXPECT_EQ(g_reloads, c.own_reloads) << c.write;
        EXPECT_EQ(shown(), stored()) << c.write;
    }
}

TEST_F(FollowStoreTest, NothingIsReloadedWhileTheAddWindowIsOpen) {
    follow(numbered(3));
    bool answered = false;
    answer_modal_window([&](QDialog* add) {
        answered = true;
        rename_over(numbered(5));
        looked_at(kPutOff);
        EXPECT_EQ(shown_numbers(), numbers_of(numbered(3)));
        EXPECT_EQ(g_reloads, 0);
        add->reject();
    });
    window->saved_numbers().open_add_window();
    EXPECT_TRUE(answered);
    EXPECT_TRUE(shows(numbers_of(numbered(5))));
    looked_at(kNothingNew);
    EXPECT_EQ(g_reloads, 1);
}

TEST_F(FollowStoreTest, NothingIsReloadedDuringADragAndTheListCatchesUpAfter) {
    // Held on a row and let go there: the drag moves nothing, the change is
    // shown once the button is up.
    follow(numbered(3));
    QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, in_window(0));
    rename_over(numbered(5));
    looked_at(kPutOff);
    EXPECT_EQ(shown_numbers(), numbers_of(numbered(3)));
    QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, in_window(0));
    EXPECT_TRUE(shows(numbers_of(numbered(5))));

    // Dropped on another row: the rewrite keeps the record another program
    // added meanwhile, after the dragged rows.
    follow(numbered(3));
    QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, in_window(0));
    QTest::mouseMove(handle(), in_window(0) + QPoint(3, 1));
    QTest::mouseMove(handle(), in_window(2));
    append_in_place("4");
    looked_at(kPutOff);
    EXPECT_EQ(shown_numbers(), numbers_of(numbered(3)));
    QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, in_window(2));
    EXPECT_TRUE(shows({"2", "3", "1", "4"}));
    EXPECT_EQ(stored(), shown());
    looked_at(kNothingNew);
    EXPECT_EQ(g_reloads, 1);
}

TEST_F(FollowStoreTest, TheSelectedNumberAndTheScrollPositionStay) {
    std::vector<Saved> five_before = {
        {"a", "EMS", ""}, {"b", "EMS", ""}, {"c", "EMS", ""}, {"d", "EMS", ""}, {"e", "EMS", ""}};
    std::vector<Saved> without_111 = numbered(300);
    without_111.erase(without_111.begin() + 110);
    const struct {
        const char* change;
        std::vector<Saved> records;
        int selected;       // -1: none
        std::string number; // of the selected row
        int first_shown;
    } cases[] = {
        {"five records put before",
         [&] {
             std::vector<Saved> records = five_before;
             for (const Saved& saved : numbered(300)) {
                 records.push_back(saved);
             }
             return records;
         }(),
         115, "111", 105},
        {"the selected number removed", without_111, -1, "", 100},
    };
    for (const auto& c : cases) {
        follow(numbered(300));
        list()->scrollTo(list()->model()->index(100, 0), QAbstractItemView::PositionAtTop);
        list()->selectRow(110);
        ASSERT_EQ(list()->rowAt(0), 100);
        ASSERT_GT(list()->rowAt(list()->viewport()->height() - 1), 110) << "row 110 in view";
        rename_over(c.records);
        EXPECT_TRUE(shows(numbers_of(c.records))) << c.change;
        EXPECT_EQ(window->saved_numbers().selected_row(), c.selected) << c.change;
        if (c.selected >= 0) {
            EXPECT_EQ(window->saved_numbers().rows().cell(c.selected, 0), c.number) << c.change;
        }
        EXPECT_EQ(list()->rowAt(0), c.first_shown) << c.change;
    }
}

TEST_F(FollowStoreTest, AStoreThatTurnsUnreadableIsToldOnceAndTheRowsStay) {
    follow(numbered(3));
    write_file(run_dir->store_file(), "not a store");
    ASSERT_TRUE(wait_until([&] { return !messages->messages.empty(); }, 2000));
    ASSERT_EQ(messages->messages.size(), 1u);
    const RecordedMessage& told = messages->messages[0];
    EXPECT_EQ(told.text, "单号文件无法读取：\n" + run_dir->store_file() +
                             "\n\n该文件已损坏或不是单号文件。程序没有改动它，文件保持原样。\n\n"
                             "列表中仍是此前读到的单号。该文件恢复正常后，列表会自动更新；在此之前"
                             "不能添加、编辑或删除单号。");
    EXPECT_EQ(told.title, "单号文件");
    EXPECT_EQ(told.flags, 48);
    EXPECT_EQ(shown_numbers(), numbers_of(numbered(3)));
    EXPECT_EQ(store_bytes(), "not a store");

    // Broken in another way: not told again.
    write_file(run_dir->store_file(), "still not a store");
    looked_at(kStillBroken);
    EXPECT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(shown_numbers(), numbers_of(numbered(3)));
    EXPECT_EQ(g_reloads, 0);

    // Sound again: followed; broken once more: told once more.
    rename_over(numbered(4));
    EXPECT_TRUE(shows(numbers_of(numbered(4))));
    write_file(run_dir->store_file(), "");
    EXPECT_TRUE(wait_until([&] { return messages->messages.size() == 2; }, 2000));
    EXPECT_EQ(shown_numbers(), numbers_of(numbered(4)));
}

} // namespace
} // namespace kesvane::testing
