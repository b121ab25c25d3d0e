// Feeds arbitrary bytes to the state file's reader. A text it accepts must
// be written back to a text that reads as the same book, and that text must
// read back unchanged; the plan for the book's own numbers must never fail.
#include "fuzz/exact_copy.h"
#include "saved/follow/refresh_plan.h"
#include "fuzz/require.h"
#include "saved/follow/state_text.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kesvane;
    const fuzzing::ExactCopy input(std::string_view(reinterpret_cast<const char*>(data), size));
    auto parsed = parse_state_text(input.view());
    if (!parsed) {
        fuzzing::require(!parsed.failure().detail.empty(), "a refusal names its cause");
        return 0;
    }
    const FollowBook& book = parsed.value();
    const std::string text = state_text(book);
    auto again = parse_state_text(text);
    fuzzing::require(again.ok(), "the written text reads");
    fuzzing::require(again.value() == book, "the written text reads as the same book");
    fuzzing::require(state_text(again.value()) == text, "writing is stable");

    for (const auto& [key, entry] : book.entries) {
        fuzzing::require(!key.number.empty() && !key.company_code.empty(), "keys are whole");
        (void)ask_verdict(&entry, 1'700'000'000);
        (void)shown_stage(entry);
    }
    return 0;
}
