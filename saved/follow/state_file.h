// The state file "Danhao.state.json" beside "Danhao.edb" (or in the user's
// state folder when the store's folder cannot be written): loaded at
// start-up, written whole (beside, flushed, renamed over) after changes. A
// file that is not one the program can read is moved aside under a name
// that keeps it and reported once; one of a later version is left as it is;
// the store itself is never touched.
//
// Copies of the program on one store share the file: every change is read,
// made and written under a lock on "Danhao.state.json.lock" beside it, so
// that an ask one copy counted is seen by the other before it asks, and
// neither writes over what the other wrote.
#pragma once

#include "saved/follow/ask_limits.h"
#include "saved/follow/follow_book.h"
#include "saved/store/record_store.h"
#include "text/outcome.h"

#include <set>
#include <string>
#include <vector>

namespace kesvane {

inline constexpr const char* kStateFileName = "Danhao.state.json";

// The state file in the folder of `store_file` (a store's path); empty
// when `store_file` is empty.
std::string state_file_beside(const std::string& store_file);

struct StatePlace {
    std::string path; // empty when there is no place for it
    // The store's folder cannot be written: the file is in the user's state
    // folder ($XDG_STATE_HOME/kesvane, ~/.local/state/kesvane). Tell the
    // user once.
    bool away_from_store = false;
};

// Where the state of the store at `store_file` is kept: beside it when its
// folder can be written, else in the user's state folder (created here).
StatePlace state_place_for(const std::string& store_file);

// state_place_for(store_path()).path: empty when there is no store folder.
std::string state_file_path();

struct LoadedState {
    FollowBook book;
    // When the file was no state file this program can read: where it went
    // ("Danhao.state.json.broken-20120318-102031", in the same folder) and
    // why (kind parse). The book is then empty. Tell the user once.
    std::string set_aside_as;
    Failure set_aside_because;
    // The file was written by a later version of the program: it is left
    // as it is, the book is empty, and nothing may be written over it.
    bool newer = false;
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

// The changes below are made under the file's lock: the file is read, the
// change made, and the file written before another copy may read it. They
// fail, writing nothing, when the file cannot be read or is of a later
// version (kind refused); a broken file is set aside, as at the start, and
// counts as empty.

// Counts an ask of `key` at `now` when the limits allow one, judged on
// `mine` (this copy's entry, or null) together with the file's entry: the
// verdict, and the file's book as it is now, the ask counted when the
// verdict is none.
struct ClaimedAsk {
    SkipReason verdict = SkipReason::none;
    FollowBook on_disk;
};
Outcome<ClaimedAsk> claim_ask(const std::string& path, const FollowKey& key,
                              const FollowEntry* mine, FollowTime now);

// Counts an ask of `key` at `now` whatever the limits say: a query the user
// made himself, or the account check.
[[nodiscard]] Done count_ask(const std::string& path, const FollowKey& key, FollowTime now);

// Writes `book` merged with what the file holds now (merge_books), without
// the entries of `dropped` (rows the user deleted) and asks older than 24
// hours; `book` becomes what was written. Entries of rows this copy does
// not list are kept: another copy may have added them.
[[nodiscard]] Done write_merged_state(const std::string& path, FollowBook& book,
                                      const std::set<FollowKey>& dropped, FollowTime now);

} // namespace kesvane
