// A property every fuzz target checks on what the code under test gives
// back: when it does not hold, the input is a finding.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace fuzzing {

inline void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "broken: %s\n", what);
        std::abort();
    }
}

} // namespace fuzzing
