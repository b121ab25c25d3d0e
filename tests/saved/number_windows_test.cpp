// The add and edit windows: layout, the number box's byte limit, adding,
// editing and their messages.
#include "tests/saved/saved_fixture.h"

#include "base/form.h"
#include "base/outer_size.h"
#include "saved/saved_numbers.h"
#include "saved/store/record_store.h"

#include "text/gbk_codec.h"
#include "text/qt_text.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace kesvane::testing {
namespace {

using NumberWindowTest = SavedListFixture;

// Turns UTF-8 source literals into QString, so the expected window and control texts are compared
// as decoded characters.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// Each finder looks a control up by the object name the layout test checks, so a renamed control
// breaks every test here at once.
QLineEdit* number_of(QDialog* window) {
    return find_control<QLineEdit>(window, "编辑框_单号");
}
QComboBox* courier_of(QDialog* window) {
    return find_control<QComboBox>(window, "组合框1");
}
QPlainTextEdit* note_of(QDialog* window) {
    return find_control<QPlainTextEdit>(window, "编辑框_备注");
}
QPushButton* button_of(QDialog* window, const char* name) {
    return find_control<QPushButton>(window, name);
}

// Keeps only the message texts, in the order they were recorded, so a whole run compares in one
// EXPECT_EQ; titles and flags are checked by index.
std::vector<std::string> texts_of(const std::vector<RecordedMessage>& messages) {
    std::vector<std::string> texts;
    for (const RecordedMessage& message : messages) {
        texts.push_back(message.text);
    }
    return texts;
}

// The checks run inside the callback, which answer_modal_window fires from a timer once the modal
// window is active. The menu trigger below blocks in that window until Escape closes it, so
// `checked` shows that the callback ran at all.
TEST_F(NumberWindowTest, AddWindowIsLaidOutAsDesigned) {
    bool checked = false;
    answer_modal_window([&](QDialog* add) {
        checked = true;
        // The window handed to the callback must be the one saved_numbers reports as open; once it
        // closes, the same call must give nullptr.
        EXPECT_EQ(add, window->saved_numbers().open_number_window());
        EXPECT_EQ(add->windowTitle(), utf8("添加快递单号"));
        // Equal minimum and maximum sizes mean the window cannot be resized.
        EXPECT_EQ(outer_size(add), QSize(277, 166)); // frame included
        EXPECT_EQ(add->minimumSize(), add->maximumSize());
        EXPECT_EQ(add->windowModality(), Qt::ApplicationModal);
        EXPECT_FALSE(add->windowFlags() & Qt::WindowMinimizeButtonHint);
        EXPECT_FALSE(add->windowFlags() & Qt::WindowMaximizeButtonHint);
        EXPECT_TRUE(add->windowFlags() & Qt::WindowCloseButtonHint);

        // Each entry gives a control's object name, its geometry inside the window and its font
        // pixel size; -1 marks the two buttons, whose font is not checked.
        const struct {
            const char* name;
            QRect place;
            int font_pixels;
        } controls[] = {
            {"编辑框_单号", {7, 8, 152, 25}, 14},     {"组合框1", {175, 8, 88, 20}, 12},
            {"编辑框_备注", {7, 40, 256, 56}, 14},    {"添加按钮", {132, 104, 64, 24}, -1},
            {"取消单号保存", {200, 104, 64, 24}, -1},
        };
        for (const auto& control : controls) {
            auto* widget = find_control<QWidget>(add, control.name);
            ASSERT_NE(widget, nullptr) << control.name;
            EXPECT_EQ(widget->geometry(), control.place) << control.name;
            if (control.font_pixels > 0) {
                EXPECT_EQ(widget->font().pixelSize(), control.font_pixels) << control.name;
            }
        }
        EXPECT_TRUE(number_of(add)->text().isEmpty());
        // Masking with AlignHCenter checks only the horizontal part, so any vertical alignment
        // passes.
        EXPECT_EQ(number_of(add)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        // The note box starts with 备注 as real content: the adding test below stores it with the
        // first number.
        EXPECT_EQ(note_of(add)->toPlainText(), utf8("备注"));
        EXPECT_TRUE(button_of(add, "添加按钮")->isDefault());
        EXPECT_EQ(button_of(add, "添加按钮")->text(), utf8("添加(&A)"));
        EXPECT_EQ(button_of(add, "取消单号保存")->text(), utf8("取消(&C)"));

        QComboBox* couriers = courier_of(add);
        // The order matters beyond this test: index 16 is EMS and index 17 is 德邦 in the tests
        // below.
        const QStringList expected = {
            "中通", "天天", "申通",   "圆通",   "汇通",  "鑫飞鸿",   "中铁",     "亚风",
            "韵达", "速尔", "新邦",   "星辰",   "顺丰",  "快捷",     "TNT",      "DHL",
            "EMS",  "德邦", "宅急送", "飞康达", "FEDEX", "中国邮政", "广东邮政", "中邮物流"};
        QStringList items;
        for (int i = 0; i < couriers->count(); ++i) {
            items << couriers->itemText(i);
        }
        EXPECT_EQ(items, expected);
        EXPECT_EQ(couriers->currentIndex(), 0);
        EXPECT_FALSE(couriers->isEditable());

        // The drop-down's items stand 3 pixels taller than a plain drop-down's.
        QComboBox plain;
        plain.setFont(couriers->font());
        plain.addItems(expected);
        // Both delegates get the same option, taken from the courier view, so only the delegate
        // and item differ; any height difference other than 3 fails.
        QStyleOptionViewItem option;
        option.initFrom(couriers->view());
        const QModelIndex first = couriers->model()->index(0, 0);
        EXPECT_EQ(
            couriers->view()->itemDelegate()->sizeHint(option, first).height(),
            plain.view()->itemDelegate()->sizeHint(option, plain.model()->index(0, 0)).height() +
                3);

        // Tab order: number, drop-down, note, the default button, cancel.
        QStringList chain;
        // Walks nextInFocusChain from the number box, skipping widgets without Tab focus or hidden
        // ones, and records five names; what follows cancel is not checked.
        QWidget* widget = number_of(add);
        for (int i = 0; i < 5; ++i) {
            chain << widget->objectName();
            do {
                widget = widget->nextInFocusChain();
            } while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible());
        }
        EXPECT_EQ(chain, QStringList({utf8("编辑框_单号"), utf8("组合框1"), utf8("编辑框_备注"),
                                      utf8("添加按钮"), utf8("取消单号保存")}));

        // Escape rejects the window, so nothing is stored and the blocking trigger below returns.
        QTest::keyClick(add, Qt::Key_Escape);
    });
    menu_item(*window, "添加单号(&A)")->trigger();
    EXPECT_TRUE(checked);
    // Once the window has closed, no window is reported open and the store is still empty.
    EXPECT_EQ(window->saved_numbers().open_number_window(), nullptr);
    EXPECT_TRUE(stored().empty());
}

// The limit counts bytes in the local encoding: ten CJK characters take two bytes each, 20 in all,
// so a further "1" is refused and the text stays as it was.
TEST_F(NumberWindowTest, NumberBoxTakesAtMostTwentyGbkBytesTypedOrPasted) {
    answer_modal_window([&](QDialog* add) {
        QLineEdit* number = number_of(add);
        number->insert(utf8("一二三四五六七八九十"));
        EXPECT_EQ(to_local(number->text()).size(), 20u);
        number->insert(QStringLiteral("1"));
        EXPECT_EQ(number->text(), utf8("一二三四五六七八九十"));

        // Eleven characters (22 bytes) or 21 letters exceed the limit; the paste must leave at
        // most 20 bytes, whether it is cut or refused.
        for (const char* pasted : {"一二三四五六七八九十甲", "ABCDEFGHIJKLMNOPQRSTU"}) {
            number->clear();
            QApplication::clipboard()->setText(utf8(pasted));
            number->paste();
            EXPECT_LE(to_local(number->text()).size(), 20u) << pasted;
        }
        number->clear();
        // Exactly 20 single-byte letters fit and are pasted whole.
        QApplication::clipboard()->setText(QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        number->paste();
        EXPECT_EQ(number->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRST"));
        add->reject();
    });
    window->saved_numbers().open_add_window();
}

TEST_F(NumberWindowTest, AddingKeepsTheWindowOpenForTheNextNumber) {
    answer_modal_window([&](QDialog* add) {
        // The number is trimmed: "  A1 " is stored as "A1", together with the note's starting text
        // 备注.
        number_of(add)->setText(QStringLiteral("  A1 "));
        courier_of(add)->setCurrentIndex(16); // EMS
        button_of(add, "添加按钮")->click();
        EXPECT_EQ(stored(), (std::vector<Saved>{{"A1", "EMS", "备注"}}));
        // The window stays open for the next entry: number and note are emptied, the courier is
        // kept and focus returns to the number box.
        EXPECT_TRUE(add->isVisible());
        EXPECT_TRUE(number_of(add)->text().isEmpty());
        EXPECT_TRUE(note_of(add)->toPlainText().isEmpty());
        EXPECT_EQ(courier_of(add)->currentIndex(), 16);
        EXPECT_EQ(QApplication::focusWidget(), number_of(add));
        EXPECT_EQ(shown().back(), (Saved{"A1", "EMS", "备注"}));

        // Enter presses the default button; blanks alone are the empty number.
        number_of(add)->setText(QString::fromUtf8("\u3000 "));
        // Return in the number box presses the default add button.
        QTest::keyClick(number_of(add), Qt::Key_Return);
        // A note on two lines keeps the line break as CR LF in the store.
        number_of(add)->setText(QStringLiteral("A3"));
        note_of(add)->setPlainText(utf8("第一行\n第二行"));
        button_of(add, "添加按钮")->click();
        EXPECT_EQ(stored(),
                  (std::vector<Saved>{
                      {"A1", "EMS", "备注"}, {"", "EMS", ""}, {"A3", "EMS", "第一行\r\n第二行"}}));

        // Nothing typed: told so, nothing saved.
        button_of(add, "添加按钮")->click();
        EXPECT_EQ(stored().size(), 3u);
        EXPECT_EQ(QApplication::focusWidget(), number_of(add));
        button_of(add, "取消单号保存")->click();
    });
    window->saved_numbers().open_add_window();
    // Three successes, then the prompt for the empty box, in the order the clicks happened.
    EXPECT_EQ(texts_of(messages->messages),
              (std::vector<std::string>{"添加成功！", "添加成功！", "添加成功！", "请输入单号！"}));
    EXPECT_EQ(messages->messages[0].title, "添加成功");
    EXPECT_EQ(messages->messages[0].flags, 64);
    EXPECT_EQ(messages->messages[3].title, "提示");
    EXPECT_EQ(messages->messages[3].flags, 48);
    EXPECT_EQ(shown(), stored());
}

TEST_F(NumberWindowTest, AddingToAStoreThatCannotBeOpenedFails) {
    // The list is loaded with one row before the file is overwritten with bytes that do not open
    // as a store, so the add fails when it opens the file.
    store(numbered(1));
    write_file(run_dir->store_file(), "garbage");
    answer_modal_window([&](QDialog* add) {
        number_of(add)->setText(QStringLiteral("F1"));
        button_of(add, "添加按钮")->click();
        // The number box is emptied even though the add failed.
        EXPECT_TRUE(number_of(add)->text().isEmpty());
        add->reject();
    });
    window->saved_numbers().open_add_window();
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].text, "添加失败！");
    EXPECT_EQ(messages->messages[0].title, "添加失败");
    EXPECT_EQ(messages->messages[0].flags, 64);
    EXPECT_EQ(read_file(run_dir->store_file()), "garbage");
    EXPECT_EQ(row_count(), 1) << "a reload that fails keeps the rows on screen";
}

// Without a selected row the menu item only prompts and opens no window, so no answer_modal_window
// is armed here.
TEST_F(NumberWindowTest, EditingWithoutASelectedRowOnlyTellsTheUser) {
    store(numbered(2));
    menu_item(*window, "编辑单号")->trigger();
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].text, "请选择想要编辑的单号");
    EXPECT_EQ(messages->messages[0].title, "提示");
    EXPECT_EQ(messages->messages[0].flags, 48);
    EXPECT_EQ(window->saved_numbers().open_number_window(), nullptr);
}

TEST_F(NumberWindowTest, DoubleClickEditsTheRowsOwnRecord) {
    // The rows differ in courier and note, so the window must show the double-clicked third row's
    // own fields.
    store({{"1", "中通", "a"}, {"2", "中通", "b"}, {"3", "EMS", "c"}});
    answer_modal_window([&](QDialog* edit) {
        EXPECT_EQ(edit->windowTitle(), utf8("编辑快递单号"));
        EXPECT_EQ(outer_size(edit), QSize(277, 166)); // frame included
        EXPECT_TRUE(button_of(edit, "编辑按钮")->isDefault());
        EXPECT_EQ(button_of(edit, "编辑按钮")->text(), utf8("编辑(&E)"));
        EXPECT_EQ(number_of(edit)->text(), QStringLiteral("3"));
        EXPECT_EQ(courier_of(edit)->currentText(), QStringLiteral("EMS"));
        EXPECT_EQ(note_of(edit)->toPlainText(), QStringLiteral("c"));
        number_of(edit)->setText(QStringLiteral("33"));
        courier_of(edit)->setCurrentIndex(17); // 德邦
        note_of(edit)->setPlainText(QStringLiteral("cc"));
        button_of(edit, "编辑按钮")->click();
    });
    QWindow* handle = window->windowHandle();
    // The double click goes to the window handle at the row's centre, mapped from viewport to
    // window coordinates; the edit window it opens is answered by the callback armed above.
    QTest::mouseDClick(handle, Qt::LeftButton, Qt::NoModifier,
                       list()->viewport()->mapTo(window, row_point(2)));
    EXPECT_EQ(stored(),
              (std::vector<Saved>{{"1", "中通", "a"}, {"2", "中通", "b"}, {"33", "德邦", "cc"}}));
    EXPECT_EQ(shown(), stored());
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].text, "编辑成功！");
    EXPECT_EQ(messages->messages[0].title, "编辑成功");
    EXPECT_EQ(messages->messages[0].flags, 64);
    // A successful save closes the edit window.
    EXPECT_EQ(window->saved_numbers().open_number_window(), nullptr);
}

TEST_F(NumberWindowTest, DoubleClickBelowTheRowsOnlyTellsTheUser) {
    store(numbered(2));
    // A row is selected first, so the prompt shows that the double click needs a row under the
    // pointer; a selection alone is not enough.
    click_row(0);
    // Four pixels above the viewport's bottom edge lies below both rows.
    QTest::mouseDClick(
        window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
        list()->viewport()->mapTo(window, QPoint(20, list()->viewport()->height() - 4)));
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].text, "请选择想要编辑的单号");
}

// The courier shown is the first item whose text begins with the stored name, ignoring case as
// "ems" shows. An empty name matches the first item, 中通; a longer or unknown name matches none and
// falls back to 中通.
TEST_F(NumberWindowTest, EditWindowPicksTheCourierByItsBeginning) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"EMS", "EMS"}, {"ems", "EMS"},       {"中国", "中国邮政"},
                 {"", "中通"},   {"顺丰速运", "中通"}, {"XYZ", "中通"}};
    for (const auto& c : cases) {
        // Cleared on each pass, so each case sees only its own success message.
        messages->messages.clear();
        store({{"9", c.stored, ""}});
        click_row(0);
        answer_modal_window([&](QDialog* edit) {
            EXPECT_EQ(courier_of(edit)->currentText(), utf8(c.shown)) << c.stored;
            // Saved as it stands: an empty number, the courier shown.
            number_of(edit)->clear();
            button_of(edit, "编辑按钮")->click();
        });
        window->saved_numbers().open_edit_window();
        // The save writes the shown courier, so "ems" or "中国" come back as the full item text.
        EXPECT_EQ(stored(), (std::vector<Saved>{{"", c.shown, ""}})) << c.stored;
        EXPECT_EQ(texts_of(messages->messages), std::vector<std::string>{"编辑成功！"});
    }
}

TEST_F(NumberWindowTest, EditingAStoreThatCannotBeOpenedFailsAndKeepsTheWindow) {
    store(numbered(2));
    click_row(1);
    // The file is broken after the row is selected, so the window still opens, with an empty
    // number box.
    write_file(run_dir->store_file(), "garbage");
    answer_modal_window([&](QDialog* edit) {
        EXPECT_TRUE(number_of(edit)->text().isEmpty());
        // Each failed save records a message and leaves the window open, so the second click fails
        // again; cancel then closes the window.
        button_of(edit, "编辑按钮")->click();
        EXPECT_TRUE(edit->isVisible());
        button_of(edit, "编辑按钮")->click();
        button_of(edit, "取消单号保存")->click();
    });
    window->saved_numbers().open_edit_window();
    EXPECT_EQ(texts_of(messages->messages), (std::vector<std::string>{"编辑失败！", "编辑失败！"}));
    EXPECT_EQ(messages->messages[0].title, "编辑失败");
    EXPECT_EQ(read_file(run_dir->store_file()), "garbage");
}

TEST_F(NumberWindowTest, SavingAnEditWithoutChangesKeepsFieldsCutInsideACharacter) {
    // Number and note end in the lead byte of 中 (D6 D0): no valid GBK.
    const std::string number = std::string(19, '7') + "\xD6";
    const std::string note =
        gbk(std::string(33, 'n') +
            "中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中中") +
        "\xD6";
    ASSERT_EQ(note.size(), 100u);
    store({{"1", "中通", "a"}});
    RecordStore file;
    // The record is written straight through RecordStore, so the cut lead bytes reach the file
    // unconverted; reload then shows them.
    ASSERT_TRUE(file.open(run_dir->store_file()));
    ASSERT_TRUE(file.append_blank());
    ASSERT_TRUE(file.modify_record(number, gbk("EMS"), note));
    file.close();
    window->saved_numbers().reload();
    const std::string before = store_bytes();
    click_row(1);
    // Saving without touching any field must not re-encode the fields: the whole store is compared
    // byte for byte.
    answer_modal_window([&](QDialog* edit) { button_of(edit, "编辑按钮")->click(); });
    menu_item(*window, "编辑单号")->trigger();
    EXPECT_EQ(store_bytes(), before) << "the unchanged fields keep their bytes";

    // A changed note is written as typed; the untouched number stays.
    click_row(1);
    answer_modal_window([&](QDialog* edit) {
        note_of(edit)->setPlainText(QStringLiteral("new"));
        button_of(edit, "编辑按钮")->click();
    });
    menu_item(*window, "编辑单号")->trigger();
    ASSERT_TRUE(file.open(run_dir->store_file()));
    // The clicked row index 1 is record 2 here, so RecordStore counts records from 1.
    file.go_to_record(2);
    EXPECT_EQ(file.read_field(gbk("单号")), number);
    EXPECT_EQ(file.read_field(gbk("备注")), "new");
    file.close();
}

TEST_F(NumberWindowTest, ClosingTheEditWindowChangesNothing) {
    store(numbered(3));
    const std::string bytes = store_bytes();
    click_row(1);
    answer_modal_window([&](QDialog* edit) {
        number_of(edit)->setText(QStringLiteral("changed"));
        // Escape discards the typed number, so the store and the list keep the three records
        // unchanged.
        QTest::keyClick(edit, Qt::Key_Escape);
    });
    menu_item(*window, "编辑单号")->trigger();
    EXPECT_EQ(store_bytes(), bytes);
    EXPECT_EQ(shown(), numbered(3));
}

} // namespace
} // namespace kesvane::testing
