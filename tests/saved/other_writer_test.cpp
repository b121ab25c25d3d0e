// Another writer changes the store between the list's last look and one of
// its writes: the list shows the file first and applies the user's action
// to what the file holds now, or refuses it with a word; what the other
// writer put there is never written over. The changes come before any
// event is processed, so the file watcher has not caught up yet and the
// check before the write is what sees them.
#include "tests/saved/saved_fixture.h"

#include "saved/saved_numbers.h"
#include "saved/store/record_store.h"

#include "text/gbk_codec.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <functional>

namespace kesvane::testing {
namespace {

class OtherWriterTest : public SavedListFixture {
protected:
    // Another copy of the program editing record `n` in place through its
    // memory map.
    // Types `note` into the open edit window and presses its save button. A
    // failed save leaves the window open; it is closed and the test goes on.
    static void save_note(QDialog* edit, const QString& note) {
        edit->findChild<QPlainTextEdit*>()->setPlainText(note);
        for (QPushButton* button : edit->findChildren<QPushButton*>()) {
            if (button->objectName() == QStringLiteral("编辑按钮")) {
                button->click();
            }
        }
        if (edit->isVisible()) {
            edit->reject();
        }
    }

    void edit_in_place(int n, const Saved& record) const {
        RecordStore other;
        ASSERT_TRUE(other.open(run_dir->store_file()));
        ASSERT_TRUE(other.go_to_record(n));
        ASSERT_TRUE(other.modify_record(gbk(record.number), gbk(record.company), gbk(record.note)));
        other.close();
    }
    void append_in_place(const Saved& record) const {
        RecordStore other;
        ASSERT_TRUE(other.open(run_dir->store_file()));
        ASSERT_TRUE(other.append_blank());
        ASSERT_TRUE(other.modify_record(gbk(record.number), gbk(record.company), gbk(record.note)));
        other.close();
    }

    QWindow* handle() const { return window->windowHandle(); }
    QPoint in_window(int row) const { return list()->viewport()->mapTo(window, row_point(row)); }
    // A drag of row `from` onto row `onto`; `meanwhile` runs while the
    // button is down.
    void drag(int from, int onto, const std::function<void()>& meanwhile) const {
        QTest::mousePress(handle(), Qt::LeftButton, Qt::NoModifier, in_window(from));
        QTest::mouseMove(handle(), in_window(from) + QPoint(3, 1));
        QTest::mouseMove(handle(), in_window(onto));
        meanwhile();
        QTest::mouseRelease(handle(), Qt::LeftButton, Qt::NoModifier, in_window(onto));
    }
};

const Saved kEdited{"2-OTHER", "EMS", "by the other copy"};

TEST_F(OtherWriterTest, AnInPlaceEditSurvivesEveryWriteOfTheList) {
    const struct {
        const char* action;
        std::function<void()> act;
        std::vector<Saved> stored;
    } cases[] = {
        {"sort",
         [this] {
             edit_in_place(2, kEdited);
             window->saved_numbers().sort_by_column(0); // descending comes second
             window->saved_numbers().sort_by_column(0);
         },
         {{"3", "中通", ""}, kEdited, {"1", "中通", ""}}},
        {"drag",
         [this] { drag(0, 2, [this] { edit_in_place(2, kEdited); }); },
         {kEdited, {"3", "中通", ""}, {"1", "中通", ""}}},
        {"delete",
         [this] {
             click_row(2);
             edit_in_place(2, kEdited);
             window->saved_numbers().delete_selected();
         },
         {{"1", "中通", ""}, kEdited}},
        {"edit",
         [this] {
             click_row(0);
             answer_modal_window([this](QDialog* edit) {
                 edit_in_place(2, kEdited);
                 save_note(edit, QStringLiteral("mine"));
             });
             window->saved_numbers().open_edit_window();
         },
         {{"1", "中通", "mine"}, kEdited, {"3", "中通", ""}}},
    };
    for (const auto& c : cases) {
        store(numbered(3));
        c.act();
        EXPECT_EQ(stored(), c.stored) << c.action;
        EXPECT_EQ(shown(), stored()) << c.action;
    }
}

TEST_F(OtherWriterTest, AnAddMadeDuringADragSurvivesTheDrop) {
    store(numbered(3));
    drag(0, 2, [this] { append_in_place({"4-OTHER", "EMS", ""}); });
    EXPECT_EQ(shown_numbers(), (std::vector<std::string>{"2", "3", "1", "4-OTHER"}));
    EXPECT_EQ(stored(), shown());
}

TEST_F(OtherWriterTest, ARecordTheOtherWriterChangedIsNotDeletedOrEditedButTold) {
    store(numbered(3));
    click_row(1);
    edit_in_place(2, kEdited);
    messages->messages.clear();
    window->saved_numbers().delete_selected();
    ASSERT_EQ(messages->messages.size(), 2u);
    EXPECT_EQ(messages->messages[1].title, "删除失败");
    EXPECT_NE(messages->messages[1].text.find("其他程序"), std::string::npos)
        << messages->messages[1].text;
    const std::vector<Saved> after = {{"1", "中通", ""}, kEdited, {"3", "中通", ""}};
    EXPECT_EQ(stored(), after);
    EXPECT_EQ(shown(), after) << "the list shows the file now";

    // The edit window was opened on a record that the other writer then
    // changed: nothing is saved over it.
    click_row(2);
    messages->messages.clear();
    answer_modal_window([this](QDialog* edit) {
        edit_in_place(3, {"3-OTHER", "EMS", ""});
        save_note(edit, QStringLiteral("mine"));
    });
    window->saved_numbers().open_edit_window();
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].title, "编辑失败");
    EXPECT_NE(messages->messages[0].text.find("其他程序"), std::string::npos);
    EXPECT_EQ(stored().back(), (Saved{"3-OTHER", "EMS", ""}));
}

TEST_F(OtherWriterTest, AReloadThatFailsKeepsTheRowsOnScreen) {
    store(numbered(2));
    write_file(run_dir->store_file(), "not a store");
    EXPECT_FALSE(window->saved_numbers().reload());
    EXPECT_EQ(shown_numbers(), (std::vector<std::string>{"1", "2"}));
}

} // namespace
} // namespace kesvane::testing
