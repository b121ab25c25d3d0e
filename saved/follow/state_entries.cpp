/*
 * Turns one decoded entry into a book entry, or into the reason the whole state text is refused;
 * both JSON readers use these.
 */
#include "saved/follow/state_entries.h"

#include "saved/follow/phone_tail.h"

#include <utility>

namespace kesvane {

Failure state_refused(std::string detail) {
    return Failure{FailureKind::parse, std::move(detail), 0};
}

// Checks run in order and the first problem found is returned; an empty string means the entry
// went in.
std::string add_state_entry(FollowBook& book, FollowKey key, FollowEntry entry) {
    if (key.number.empty() || key.company_code.empty()) {
        return "empty number or com";
    }
    if (!entry.phone_tail.empty() && !valid_phone_tail(entry.phone_tail)) {
        return "phoneTail is not four digits";
    }
    if (!book.entries.emplace(std::move(key), std::move(entry)).second) {
        return "number and com repeated";
    }
    return {};
}

} // namespace kesvane
