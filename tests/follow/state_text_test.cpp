// The state file's text: what the writer writes the reader reads back, and
// the reader takes only this program's state of this version.
#include "saved/follow/state_text.h"
#include "tests/follow/state_samples.h"

#include <gtest/gtest.h>

namespace kesvane {
namespace {

TEST(StateText, ReadsWhatItWrites) {
    FollowBook book;
    book.entries[{"a", "yunda"}] = follow_test::full_entry();
    book.entries[{"b", "FEDEX"}] = FollowEntry{};
    auto parsed = parse_state_text(state_text(book));
    ASSERT_TRUE(parsed) << parsed.failure().detail;
    EXPECT_EQ(parsed.value(), book);
}

TEST(StateText, RefusesWhatIsNotItsOwnState) {
    for (const follow_test::BrokenStateText& c : follow_test::broken_state_texts()) {
        SCOPED_TRACE(c.what);
        auto parsed = parse_state_text(c.bytes);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.failure().kind, FailureKind::parse);
        EXPECT_FALSE(parsed.failure().detail.empty());
    }
}

// A later version's state is not read, and is told apart from a broken
// text so that the file is left as it is.
TEST(StateText, ALaterVersionIsNotReadButToldApart) {
    const std::string later =
        R"({"format":"kesvane-follow-state","version":2,"entries":[{"number":"1","com":"yunda"}]})";
    EXPECT_FALSE(parse_state_text(later));
    EXPECT_TRUE(state_text_is_newer(later));
    EXPECT_FALSE(state_text_is_newer(state_text(FollowBook{})));
    for (const follow_test::BrokenStateText& c : follow_test::broken_state_texts()) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(state_text_is_newer(c.bytes));
    }
}

TEST(StateText, UnknownMembersAreIgnoredAndMissingOnesEmpty) {
    auto parsed =
        parse_state_text(R"({"format":"kesvane-follow-state","version":1,"later":{"x":[1]},)"
                         R"("entries":[{"number":"1","com":"yunda","colour":"red","asks":[5]},)"
                         R"({"number":"2","com":"yunda","signedAt":9223372036854775807}]})");
    ASSERT_TRUE(parsed) << parsed.failure().detail;
    FollowBook expected;
    expected.entries[{"1", "yunda"}].asks = {5};
    expected.entries[{"2", "yunda"}].signed_at = 9223372036854775807;
    EXPECT_EQ(parsed.value(), expected);

    // 1024 levels, the whole text's own included, are still read.
    auto deep = parse_state_text(R"({"format":"kesvane-follow-state","version":1,"later":)" +
                                 follow_test::nested_lists(1023) + R"(,"entries":[]})");
    ASSERT_TRUE(deep) << deep.failure().detail;
    EXPECT_TRUE(deep.value().entries.empty());
}

} // namespace
} // namespace kesvane
