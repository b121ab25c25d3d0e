// State texts and entries the state file's tests share: a full entry, and
// texts the reader must refuse as a whole.
#pragma once

#include "saved/follow/follow_book.h"

#include <string>
#include <vector>

namespace follow_test {

inline constexpr kesvane::FollowTime kNow = 1'700'000'000;

// An entry with every member set, its texts beyond Latin-1 and JSON's
// escapes.
kesvane::FollowEntry full_entry();

// `depth` lists, one inside the other.
std::string nested_lists(int depth);

struct BrokenStateText {
    const char* what;
    std::string bytes;
};

std::vector<BrokenStateText> broken_state_texts();

} // namespace follow_test
