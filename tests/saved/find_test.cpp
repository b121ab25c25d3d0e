// Finding saved numbers: the find bar under the list, what a find matches,
// and the stored rows that sort, edit, delete and drag act on while a find
// shows only some of them.
#include "tests/saved/saved_fixture.h"

#include "saved/find_bar.h"
#include "saved/saved_numbers.h"
#include "tests/support/window_lookup.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace kesvane::testing {
namespace {

// The helpers open the find bar as a user would and type words into it; kRows mixes full-width
// letters, case and Chinese text.
class FindTest : public SavedListFixture {
protected:
    // This may be null until the bar is first opened, so open_bar checks it after Ctrl+F.
    FindBar* bar() const { return window->saved_numbers().find_bar(); }
    // Ctrl+F in the list, as a user calls the bar up.
    void open_bar() const {
        // Shortcuts reach the focused control of the active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // The list is given focus so that the Ctrl+F shortcut reaches it.
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_F, Qt::ControlModifier);
        ASSERT_NE(bar(), nullptr);
        ASSERT_TRUE(bar()->isVisible());
    }
    // The text is set directly and the list is checked at once, so the list narrows on each text
    // change without Enter.
    void find(const char* words) const { bar()->edit()->setText(QString::fromUtf8(words)); }

    const std::vector<Saved> kRows = {
        {"SF1234567890123", "顺丰", "生日礼物 Gift"},
        {"EA123456789CN", "EMS", ""},
        {"7512345", "中通", "ｂｏｏｋ 书"},
        {"DB2000", "德邦", "sofa"},
    };
};

// "ＳＦ１２３" finds the number written in ASCII, "GIFT" finds "Gift", and "book" finds the full-width
// note. "礼物 g" needs both words in the same row. "123" matches three numbers but not DB2000.
TEST_F(FindTest, WordsMatchNumberCourierAndNoteWhateverTheirWidthAndCase) {
    store(kRows);
    open_bar();
    EXPECT_TRUE(bar()->edit()->hasFocus());
    const struct {
        const char* words;
        std::vector<std::string> shown;
    } cases[] = {
        {"", {"SF1234567890123", "EA123456789CN", "7512345", "DB2000"}},
        {"sf123", {"SF1234567890123"}},
        {"ＳＦ１２３", {"SF1234567890123"}},
        {"ea1234", {"EA123456789CN"}},
        {"GIFT", {"SF1234567890123"}},
        {"book", {"7512345"}},
        {"BOOK", {"7512345"}},
        {"中通", {"7512345"}},
        {"ems", {"EA123456789CN"}},
        {"so", {"DB2000"}},
        {"123", {"SF1234567890123", "EA123456789CN", "7512345"}},
        {"礼物 g", {"SF1234567890123"}},
        {"cn\xE4\xB8\xAD", {}},
        {"nothing", {}},
    };
    for (const auto& c : cases) {
        find(c.words);
        EXPECT_EQ(shown_numbers(), c.shown) << c.words;
        // The note about dragging is visible exactly when the words are not empty.
        EXPECT_EQ(bar()->drag_note()->isVisible(), *c.words != '\0') << c.words;
    }
    // Finding only filters the list; the store keeps its records and their order.
    EXPECT_EQ(stored(), kRows);
}

TEST_F(FindTest, EscClosesTheBarAndShowsEveryRowInTheListsOwnPlace) {
    store(kRows);
    const QRect place = list()->geometry();
    open_bar();
    // While open, the bar sits directly below the list and ends where the list used to end, so the
    // list gives up that height to it.
    EXPECT_EQ(list()->geometry().bottom() + 1, bar()->geometry().top());
    EXPECT_EQ(bar()->geometry().bottom(), place.bottom());
    find("7512");
    ASSERT_EQ(row_count(), 1);
    // Row 0 of the narrowed list is stored row 2, which selected_row reports after Esc.
    click_row(0);
    bar()->edit()->setFocus();
    QTest::keyClick(bar()->edit(), Qt::Key_Escape);
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(list()->geometry(), place);
    EXPECT_EQ(shown(), kRows);
    // The row found stays the chosen one.
    EXPECT_EQ(window->saved_numbers().selected_row(), 2);
    // Opened again, the bar starts empty.
    open_bar();
    EXPECT_TRUE(bar()->edit()->text().isEmpty());
}

TEST_F(FindTest, CtrlFInTheNumberBoxOpensTheBar) {
    store(kRows);
    // Shortcuts act only in the active window, so the test waits for activation first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    number_box()->setFocus();
    QTest::keyClick(number_box(), Qt::Key_F, Qt::ControlModifier);
    ASSERT_NE(bar(), nullptr);
    EXPECT_TRUE(bar()->isVisible());
}

TEST_F(FindTest, DeleteAndEditActOnTheStoredRowOfTheFoundOne) {
    store(kRows);
    open_bar();
    find("o");
    // "o" matches the full-width "ｂｏｏｋ" and "sofa", in stored order.
    ASSERT_EQ(shown_numbers(), (std::vector<std::string>{"7512345", "DB2000"}));
    // Shown row 1 is DB2000, stored index 3, which is why expected[3] is edited.
    click_row(1);
    // The answer is set up before the item is triggered because the edit window is modal and
    // blocks until closed.
    answer_modal_window([](QDialog* edit) {
        find_control<QPlainTextEdit>(edit, "编辑框_备注")->setPlainText(QStringLiteral("bed"));
        find_control<QPushButton>(edit, "编辑按钮")->click();
    });
    menu_item(*window, "编辑单号")->trigger();
    std::vector<Saved> expected = kRows;
    expected[3].note = "bed";
    EXPECT_EQ(stored(), expected);
    // The find stays: the edited row no longer matches it.
    EXPECT_EQ(bar()->edit()->text(), QStringLiteral("o"));
    EXPECT_EQ(shown_numbers(), (std::vector<std::string>{"7512345"}));

    // Now shown row 0 is 7512345, stored index 2, which is why begin() + 2 is erased.
    click_row(0);
    menu_item(*window, "删除单号")->trigger();
    expected.erase(expected.begin() + 2);
    EXPECT_EQ(stored(), expected);
    EXPECT_TRUE(shown_numbers().empty());
    // Emptying the words shows every remaining stored row in order.
    find("");
    EXPECT_EQ(shown(), expected);
}

TEST_F(FindTest, SortOrdersTheStoredRowsAndKeepsTheFind) {
    store(kRows);
    open_bar();
    find("1");
    QHeaderView* header = list()->horizontalHeader();
    // A click on the header of column 0 sorts by number.
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(header->sectionViewportPosition(0) + 10, header->height() / 2));
    EXPECT_EQ(shown_numbers(),
              (std::vector<std::string>{"7512345", "EA123456789CN", "SF1234567890123"}));
    std::vector<std::string> stored_numbers;
    for (const Saved& row : stored()) {
        stored_numbers.push_back(row.number);
    }
    // The hidden DB2000 is sorted too: the whole store is reordered, with digits before letters in
    // this order, and not only the found rows.
    EXPECT_EQ(stored_numbers,
              (std::vector<std::string>{"7512345", "DB2000", "EA123456789CN", "SF1234567890123"}));
}

// While a find narrows the rows, a drag from row 0 to row 2 changes neither the store nor the
// shown order.
TEST_F(FindTest, RowsAreNotDraggedWhileAFindNarrowsThem) {
    store(kRows);
    open_bar();
    find("1");
    ASSERT_EQ(row_count(), 3);
    EXPECT_TRUE(bar()->drag_note()->isVisible());
    QWidget* rows = list()->viewport();
    QTest::mousePress(rows, Qt::LeftButton, Qt::NoModifier, row_point(0));
    QTest::mouseMove(rows, row_point(0) + QPoint(3, 1));
    QTest::mouseMove(rows, row_point(2));
    QTest::mouseRelease(rows, Qt::LeftButton, Qt::NoModifier, row_point(2));
    EXPECT_EQ(stored(), kRows);
    EXPECT_EQ(shown_numbers(),
              (std::vector<std::string>{"SF1234567890123", "EA123456789CN", "7512345"}));
}

} // namespace
} // namespace kesvane::testing
