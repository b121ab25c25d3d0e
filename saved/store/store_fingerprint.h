// A cheap token for the bytes of the store file, so that the saved list can
// tell whether the file still holds what the program last read or wrote,
// whoever changed it since: another copy of the program, a synced folder, a
// restored backup.
#pragma once

#include "text/outcome.h"

#include <cstdint>
#include <string>

namespace kesvane {

struct StoreFingerprint {
    uint64_t size = 0;
    uint64_t hash = 0; // of every byte, in order
    friend bool operator==(const StoreFingerprint&, const StoreFingerprint&) = default;
};

// Reads the whole file at `path` in pieces (no copy of it is held) and
// sums its bytes up. Fails when there is no regular file there or it cannot
// be read; never changes anything. Equal files give equal fingerprints;
// different ones almost surely differ.
Outcome<StoreFingerprint> fingerprint_file(const std::string& path);

} // namespace kesvane
