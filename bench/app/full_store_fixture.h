// The saved list of a user who follows many parcels: a store of 10,000 圆通
// numbers and a state file holding a delivered parcel's state and reply for
// every one of them, in the run directory's store folder.
#pragma once

#include <string>

namespace kesvane::bench {

inline constexpr int kFullStoreNumbers = 10'000;

// Writes both files for the run directory `run_dir`; false when either could
// not be written.
bool write_full_store(const std::string& run_dir);

} // namespace kesvane::bench
