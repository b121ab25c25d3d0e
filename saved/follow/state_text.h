// The text of the state file: a JSON object with a format name and a schema
// version, holding one object per followed number. Reading it is strict: a
// text that is not this program's state of this version, or has a value of
// the wrong type, is refused as a whole.
#pragma once

#include "saved/follow/follow_book.h"
#include "text/outcome.h"

#include <string>
#include <string_view>

namespace kesvane {

inline constexpr const char* kStateFormatName = "kesvane-follow-state";
inline constexpr int kStateVersion = 1;

// Compact UTF-8 JSON, entries in key order. Bytes of the entries' texts that
// are not UTF-8 become U+FFFD.
std::string state_text(const FollowBook& book);

// The book a state text holds; a Failure of kind parse, naming what is wrong,
// otherwise. Members it does not know are ignored; a missing member of an
// entry takes its empty value, but number and com must be there. Never
// throws.
Outcome<FollowBook> parse_state_text(std::string_view text);

// Whether the text is this program's state written by a later version of it
// (format name ours, version above kStateVersion): such a file is neither
// read nor written over.
bool state_text_is_newer(std::string_view text);

} // namespace kesvane
