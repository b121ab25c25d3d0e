// The state file "Danhao.state.json" beside "Danhao.edb": loaded at
// start-up, written whole (beside, flushed, renamed over) after changes. A
// file that is not one the program can read is moved aside under a name
// that keeps it and reported once; the store itself is never touched.
#pragma once

#include "saved/follow/follow_book.h"
#include "text/outcome.h"
#include "saved/store/record_store.h"

#include <string>
#include <vector>

namespace kesvane {

inline constexpr const char* kStateFileName = "Danhao.state.json";

// The state file in the folder of `store_file` (a store's path); empty
// when `store_file` is empty.
std::string state_file_beside(const std::string& store_file);

// state_file_beside(store_path()): empty when there is no store folder.
std::string state_file_path();

struct LoadedState {
    FollowBook book;
    // When the file was no state file this program can read: where it went
    // ("Danhao.state.json.broken-20120318-102031", in the same folder) and
    // why (kind parse). The book is then empty. Tell the user once.
    std::string set_aside_as;
    Failure set_aside_because;
};

// Reads the state file at `path`. A missing file gives an empty book. Fails
// when the file cannot be read, or when a broken one cannot be moved aside;
// the caller must then not save over it. `now` names a file set aside.
Outcome<LoadedState> load_state_file(const std::string& path, FollowTime now);

// Drops the entries of numbers that are no longer among `rows` and asks
// older than 24 hours, then writes `book` to `path`: a crash at any moment
// leaves the old file or the new one.
[[nodiscard]] Done save_state_file(const std::string& path, FollowBook& book,
                                   const std::vector<TrackingRecord>& rows, FollowTime now);

} // namespace kesvane
