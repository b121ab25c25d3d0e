// Reading the answer of kuaidi100's number recognition
// ("/autonumber/auto?num=...&key=..."): a JSON array of candidates
// {"lengthPre", "comCode", "name"}, or an error object
// {"returnCode", "message", "result": false}. The answer is data from
// outside: it is read within a bound and never trusted to be well formed.
#pragma once

#include "kuaidi100/courier_suggestion.h"
#include "text/outcome.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kesvane {

// A longer answer is no list of a few couriers.
inline constexpr std::size_t kMaxAutonumberReplyBytes = 64 * 1024;
// Candidates past this many are dropped.
inline constexpr std::size_t kMaxAutonumberCandidates = 32;

// The error codes the service documents.
inline constexpr int kAutonumberInvalidNumber = 201; // not a tracking number
inline constexpr int kAutonumberNotOpened = 601;     // the key has no such service
inline constexpr int kAutonumberKeyMissing = 701;    // no key was sent

struct AutonumberCandidate {
    std::string com_code; // as sent (ASCII letters and digits in practice)
    std::string name;     // GBK; empty when the answer gave none
    int length_pre = 0;   // the number length the service expects; 0 unknown
    int row = -1;         // row_of_kuaidi100_code(com_code)
};

// The candidates in the service's order; an empty array is no failure.
// Failures: `refused` with the service's returnCode as `code` (0 when it is
// no number) and its message (UTF-8, as sent) as `detail`; `parse` when the
// body is longer than kMaxAutonumberReplyBytes, not JSON, or JSON of
// another shape. Array items that are not objects with a string comCode are
// skipped. Never throws.
Outcome<std::vector<AutonumberCandidate>> read_autonumber_reply(std::string_view body);

// The rows of the candidates that have one, in order, and the names of the
// others (their comCode when the name is empty); each once.
CourierSuggestion suggestion_from_candidates(const std::vector<AutonumberCandidate>& candidates);

} // namespace kesvane
