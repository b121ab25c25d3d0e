// Deleting one saved number and clearing them all.
#include "tests/saved/saved_fixture.h"

#include "saved/saved_numbers.h"
#include "saved/store/record_store.h"

#include "text/gbk_codec.h"

#include <QAction>
#include <QTest>

namespace kesvane::testing {
namespace {

using DeleteClearTest = SavedListFixture;

// Row 1 is the middle one, record "2". The success notice after the question shows that the
// question was answered yes. Only "2" goes, and the order of "1" and "3" is kept in the file and
// in the list alike.
TEST_F(DeleteClearTest, DeletingTheMiddleRowKeepsTheOthersInOrder) {
    store({{"1", "中通", "a"}, {"2", "EMS", "b"}, {"3", "申通", "c"}});
    click_row(1);
    menu_item(*window, "删除单号")->trigger();
    // Exactly two messages are expected: the question, then the success notice. A third would mean
    // the delete also warned about something.
    ASSERT_EQ(messages->messages.size(), 2u);
    EXPECT_EQ(messages->messages[0].text, "您确认删除单号吗？");
    EXPECT_EQ(messages->messages[0].title, "删除提示");
    EXPECT_EQ(messages->messages[0].flags, 49);
    EXPECT_EQ(messages->messages[1].text, "删除成功！");
    EXPECT_EQ(messages->messages[1].title, "删除成功");
    EXPECT_EQ(messages->messages[1].flags, 64);
    // Both the stored records and the shown rows are checked against this one vector, so a delete
    // that updated only the file or only the list fails here.
    const std::vector<Saved> rest = {{"1", "中通", "a"}, {"3", "申通", "c"}};
    EXPECT_EQ(stored(), rest);
    EXPECT_EQ(shown(), rest);

    // No row is selected afterwards: Delete again asks nothing and deletes nothing.
    messages->messages.clear();
    // Focus goes to the list first, as a user would have it, before Delete is pressed.
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(stored(), rest);
    // A single message, the request to choose a number, shows that no selection survived the
    // earlier delete and that no question was asked.
    ASSERT_EQ(messages->messages.size(), 1u);
    EXPECT_EQ(messages->messages[0].text, "请选择想要删除的单号");
    EXPECT_EQ(messages->messages[0].title, "提示");
    EXPECT_EQ(messages->messages[0].flags, 48);
}

// Each case refills the store with three records, selects row 0 and answers no to the next
// question before it triggers a menu item.
TEST_F(DeleteClearTest, CancelAtEitherQuestionChangesNothing) {
    const struct {
        const char* item;
        const char* question;
    } cases[] = {{"删除单号", "您确认删除单号吗？"}, {"全部删除", "是否清空数据库？"}};
    for (const auto& c : cases) {
        store(numbered(3));
        // The raw file bytes are compared rather than the parsed records, so a rewrite of the same
        // records would also fail.
        const std::string bytes = store_bytes();
        click_row(0);
        messages->messages.clear();
        // Cleared before answer_next so that only this case's question is counted.
        messages->answer_next(false);
        menu_item(*window, c.item)->trigger();
        ASSERT_EQ(messages->messages.size(), 1u) << c.item;
        EXPECT_EQ(messages->messages[0].text, c.question);
        EXPECT_EQ(store_bytes(), bytes) << c.item;
        EXPECT_EQ(shown(), numbered(3)) << c.item;
    }
    // After the loop, messages[0] is the clear-all question from the last case, so this title and
    // these flags belong to that question.
    EXPECT_EQ(messages->messages[0].title, "全部删除提示");
    EXPECT_EQ(messages->messages[0].flags, 49);
}

// Counts 3 and 0: clearing an already empty store still gives the question and the success notice,
// and leaves no rows.
TEST_F(DeleteClearTest, ClearingRemovesEveryRecordAndReportsSuccessEvenWhenEmpty) {
    for (int count : {3, 0}) {
        store(numbered(count));
        // No row is clicked, so clearing does not depend on a selection.
        messages->messages.clear();
        menu_item(*window, "全部删除")->trigger();
        ASSERT_EQ(messages->messages.size(), 2u) << count;
        EXPECT_EQ(messages->messages[1].text, "已全部删除！");
        EXPECT_EQ(messages->messages[1].title, "删除成功");
        EXPECT_EQ(messages->messages[1].flags, 64);
        EXPECT_TRUE(stored().empty());
        EXPECT_EQ(row_count(), 0);
    }
}

// The file is replaced after the list was filled, so the list still holds two rows while the store
// cannot be opened. The actions are called directly instead of through the menu.
TEST_F(DeleteClearTest, AStoreThatCannotBeOpenedGivesTheFailureMessages) {
    store(numbered(2));
    click_row(0);
    write_file(run_dir->store_file(), "garbage");
    window->saved_numbers().delete_selected();
    ASSERT_EQ(messages->messages.size(), 2u);
    EXPECT_EQ(messages->messages[1].text, "删除失败！");
    EXPECT_EQ(messages->messages[1].title, "删除失败");
    EXPECT_EQ(messages->messages[1].flags, 64);
    EXPECT_EQ(row_count(), 2); // not rebuilt

    messages->messages.clear();
    window->saved_numbers().clear_all();
    ASSERT_EQ(messages->messages.size(), 2u);
    EXPECT_EQ(messages->messages[1].text, "全部删除失败！");
    EXPECT_EQ(messages->messages[1].title, "删除失败");
    EXPECT_EQ(row_count(), 2) << "a reload that fails keeps the rows on screen";
    // The unopenable file keeps its bytes, so clearing does not replace it with an empty store.
    EXPECT_EQ(read_file(run_dir->store_file()), "garbage");
}

// Row 1 shows "2". The file now holds only "1" and "3", so a delete by position alone would remove
// "3", which this test rules out.
TEST_F(DeleteClearTest, ARowTheStoreNoLongerHoldsIsNotDeletedInItsPlace) {
    store(numbered(3));
    click_row(1);
    // Another program removed record 2 since the list was filled.
    write_store(run_dir->store_file(), {{"1", "中通", ""}, {"3", "中通", ""}});
    window->saved_numbers().delete_selected();
    ASSERT_EQ(messages->messages.size(), 2u);
    EXPECT_EQ(messages->messages[1].text,
              "该单号已被其他程序修改或删除，没有删除。列表已显示单号文件现在的内容。");
    EXPECT_EQ(messages->messages[1].title, "删除失败");
    // Both remaining records stay, and the list is reloaded to what the file now holds.
    EXPECT_EQ(stored(), (std::vector<Saved>{{"1", "中通", ""}, {"3", "中通", ""}}));
    EXPECT_EQ(shown(), stored());
}

} // namespace
} // namespace kesvane::testing
