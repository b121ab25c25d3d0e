// What the writer and the readers of the state file's JSON share: the
// members' names, and the checks an entry passes once its members are read.
#pragma once

#include "saved/follow/follow_book.h"
#include "text/outcome.h"

#include <string>

namespace kesvane::state_members {

// Member names, short: a state file of many numbers repeats each of them.
inline constexpr const char* kNumber = "number";
inline constexpr const char* kCom = "com";
inline constexpr const char* kState = "state";
inline constexpr const char* kLatestTime = "latestTime";
inline constexpr const char* kLatestText = "latestText";
inline constexpr const char* kCheckedAt = "checkedAt";
inline constexpr const char* kFailure = "failure";
inline constexpr const char* kPhoneTail = "phoneTail";
inline constexpr const char* kPhoneRefused = "phoneRefused";
inline constexpr const char* kReply = "reply";
inline constexpr const char* kFetchedAt = "fetchedAt";
inline constexpr const char* kSignedAt = "signedAt";
inline constexpr const char* kAsks = "asks";

} // namespace kesvane::state_members

namespace kesvane {

// A state text refused as a whole, for the reason `detail` gives.
Failure state_refused(std::string detail);

// Puts an entry read whole into `book`; what is wrong with it otherwise (an
// empty number or com, a phone tail that is not four digits, a number and
// com already there), `book` unchanged.
std::string add_state_entry(FollowBook& book, FollowKey key, FollowEntry entry);

} // namespace kesvane
