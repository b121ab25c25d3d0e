// Feeds arbitrary bodies to the reader of the number recognition's answer,
// copied into a buffer of exactly their size so that a read one byte past
// the end is caught. Whatever comes in, the reader must return (never
// throw), keep within its bounds and map codes the way the catalogue does.
#include "kuaidi100/autonumber_reply.h"
#include "couriers/catalogue.h"
#include "kuaidi100/courier_codes.h"
#include "fuzz/exact_copy.h"
#include "fuzz/require.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzing::ExactCopy body(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto read = kesvane::read_autonumber_reply(body.view());
    if (!read.ok()) {
        const kesvane::FailureKind kind = read.failure().kind;
        fuzzing::require(kind == kesvane::FailureKind::parse ||
                             kind == kesvane::FailureKind::refused,
                         "a reader failure is parse or refused");
        return 0;
    }
    fuzzing::require(size <= kesvane::kMaxAutonumberReplyBytes, "an answer past the bound is read");
    fuzzing::require(read.value().size() <= kesvane::kMaxAutonumberCandidates,
                     "more candidates than the bound");
    for (const kesvane::AutonumberCandidate& candidate : read.value()) {
        fuzzing::require(!candidate.com_code.empty(), "a candidate without a code");
        fuzzing::require(candidate.row == kesvane::row_of_kuaidi100_code(candidate.com_code),
                         "a row other than the code's");
        fuzzing::require(candidate.row >= -1 && candidate.row < kesvane::kCourierCount,
                         "a row outside the catalogue");
    }
    const kesvane::CourierSuggestion suggestion = kesvane::suggestion_from_candidates(read.value());
    auto rows = suggestion.rows;
    std::sort(rows.begin(), rows.end());
    fuzzing::require(std::adjacent_find(rows.begin(), rows.end()) == rows.end(),
                     "a row suggested twice");
    return 0;
}
