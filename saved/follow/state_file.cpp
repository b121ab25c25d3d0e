// Loading, setting aside and writing the state file.
#include "saved/follow/state_file.h"

#include "saved/follow/follow_couriers.h"
#include "saved/follow/state_text.h"
#include "saved/store/store_file.h"
#include "saved/store/store_location.h"

#include "platform/file_access.h"
#include "platform/paths.h"
#include "platform/process.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

namespace kesvane {

namespace {

// Joins `what` with the system's text for `error`, and keeps the number itself as the failure's
// code.
Failure os_failure(FailureKind kind, const std::string& what, int error) {
    return Failure{kind, what + ": " + std::strerror(error), error};
}

// Formats `now` as local time, e.g. "20120318-102031"; if localtime_r fails the stamp stays "0",
// so an aside name can still be made.
std::string local_stamp(FollowTime now) {
    const std::time_t seconds = static_cast<std::time_t>(now);
    std::tm parts{};
    char text[32] = "0";
    if (localtime_r(&seconds, &parts) != nullptr) {
        std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    }
    return text;
}

// Renames `path` to a name beside it that nothing has yet; the name, or
// empty with errno set.
std::string move_aside(const std::string& path, FollowTime now) {
    const std::string base = path + ".broken-" + local_stamp(now);
    // Tries the bare name first, then "-2" up to "-99". Only EEXIST moves on to the next suffix;
    // any other rename error ends the search at once with that errno. When all 99 names are taken,
    // errno is set to EEXIST for the caller's message.
    for (int attempt = 1; attempt < 100; ++attempt) {
        const std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (platform::rename_no_replace(path, name)) {
            return name;
        }
        if (errno != EEXIST) {
            return {};
        }
    }
    errno = EEXIST;
    return {};
}

// The whole file; nullopt with errno set when it cannot be read, errno
// ENOENT when there is none.
std::optional<std::string> read_whole(const std::string& path) {
    // A failed open leaves errno as the open set it, so a missing file reaches load_state_file as
    // ENOENT.
    const int fd = platform::open_file(path, platform::OpenFor::reading);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes;
    platform::FileFacts info;
    // The size only sizes the reservation. The loop reads until read_next returns 0, so the bytes
    // are read in full even if the size could not be learned.
    if (platform::describe_open_file(fd, info) && info.size > 0) {
        bytes.reserve(static_cast<size_t>(info.size));
    }
    char buffer[65536];
    for (;;) {
        const long got = platform::read_next(fd, buffer, sizeof buffer);
        if (got < 0) {
            // close_file may change errno, so the read's error is saved and put back around it.
            const int error = errno;
            platform::close_file(fd);
            errno = error;
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    platform::close_file(fd);
    return bytes;
}

} // namespace

std::string state_file_beside(const std::string& store_file) {
    if (store_file.empty()) {
        return {};
    }
    // Keeps everything up to and including the last slash; a path with no slash gives the bare
    // kStateFileName, which then names a file in the current folder.
    const size_t slash = store_file.rfind('/');
    return (slash == std::string::npos ? std::string() : store_file.substr(0, slash + 1)) +
           kStateFileName;
}

StatePlace state_place_for(const std::string& store_file) {
    const std::string beside = state_file_beside(store_file);
    if (beside.empty()) {
        return {};
    }
    const size_t slash = beside.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : beside.substr(0, slash);
    if (platform::can_write_folder(folder)) {
        return {beside, false};
    }
    // Reached only when the store's folder cannot be written. With no user state base there is
    // nowhere better, so the beside path is returned anyway.
    const std::string base = platform::user_state_base();
    if (base.empty()) {
        return {beside, false};
    }
    namespace fs = std::filesystem;
    const fs::path place = platform::native_path(base) / platform::user_data_folder_name();
    // A failure to create the folder is ignored here; the returned path still points into it, and
    // the later open or write reports its own error.
    std::error_code error;
    fs::create_directories(place, error);
    return {platform::utf8_path(place / kStateFileName), true};
}

std::string state_file_path() {
    return state_place_for(store_path()).path;
}

Outcome<LoadedState> load_state_file(const std::string& path, FollowTime now) {
    LoadedState loaded;
    auto bytes = read_whole(path);
    if (!bytes) {
        // errno is the one read_whole left: only a missing file counts as an empty book.
        if (errno == ENOENT) {
            return loaded;
        }
        return os_failure(FailureKind::read, "cannot read " + path, errno);
    }
    auto parsed = parse_state_text(*bytes);
    if (parsed) {
        loaded.book = std::move(parsed).value();
        return loaded;
    }
    // The newer check comes before any renaming, so a later version's file is never moved aside
    // and the caller is told not to write over it.
    if (state_text_is_newer(*bytes)) {
        loaded.newer = true;
        return loaded;
    }
    // Reached only for a file that neither parses nor is newer; the book stays empty.
    loaded.set_aside_as = move_aside(path, now);
    if (loaded.set_aside_as.empty()) {
        return os_failure(FailureKind::rewrite,
                          "cannot move aside " + path + " (" + parsed.failure().detail + ")",
                          errno);
    }
    loaded.set_aside_because = parsed.failure();
    // The parser's detail names no file, so the path is put in front of it for the message shown
    // to the user.
    loaded.set_aside_because.detail = path + ": " + loaded.set_aside_because.detail;
    return loaded;
}

namespace {

// The lock is held for a read and a write of the file; another copy waits
// that long at most, unless something holds the lock for good.
constexpr auto kLockPatience = std::chrono::seconds(30);

class StateLock {
public:
    explicit StateLock(const std::string& state_path)
        : fd_(platform::open_file(state_path + ".lock", platform::OpenFor::writing_afresh)) {
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        // Polls with a non-blocking lock every 10 ms until it succeeds, until an error other than
        // "would block" comes, or until 30 seconds have passed; on either failure errno is kept
        // for the message.
        const auto give_up = std::chrono::steady_clock::now() + kLockPatience;
        while (!platform::try_lock_file(fd_)) {
            if ((errno != EWOULDBLOCK && errno != EAGAIN) ||
                std::chrono::steady_clock::now() > give_up) {
                error_ = errno;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        held_ = true;
    }
    // Unlocks only a lock this object took.
    ~StateLock() {
        if (held_) {
            platform::unlock_file(fd_);
        }
        platform::close_file(fd_);
    }
    StateLock(const StateLock&) = delete;
    StateLock& operator=(const StateLock&) = delete;

    bool held() const { return held_; }
    int error() const { return error_; }

private:
    int fd_;
    bool held_ = false;
    int error_ = 0;
};

Done write_book(const std::string& path, const FollowBook& book) {
    const std::string text = state_text(book);
    // errno is cleared first, so a failing replace_file that sets no errno is reported as EIO
    // instead of as a stale code.
    errno = 0;
    const int fd = store_file::replace_file(path, text, -1);
    if (fd < 0) {
        return os_failure(FailureKind::rewrite, "cannot write " + path, errno != 0 ? errno : EIO);
    }
    platform::close_file(fd);
    return {};
}

// Runs `change` on the file's book under the lock and writes the book when
// it returns true. A broken file found here (one made after this copy
// started) is set aside like one found at the start, and counts as empty.
Done change_state_file(const std::string& path, FollowTime now,
                       const std::function<bool(FollowBook&)>& change) {
    if (path.empty()) {
        return Failure{FailureKind::refused, "no place for the parcel state file", 0};
    }
    // The lock lives until this function returns, after write_book, so the read, the change and
    // the write happen as one step for every other copy.
    const StateLock lock(path);
    if (!lock.held()) {
        return os_failure(FailureKind::open, "cannot lock " + path, lock.error());
    }
    auto loaded = load_state_file(path, now);
    if (!loaded) {
        return loaded.failure();
    }
    if (loaded.value().newer) {
        return Failure{FailureKind::refused, path + " is of a later version", 0};
    }
    FollowBook& book = loaded.value().book;
    // A change returning false means there is nothing to write: success, with the file left
    // untouched.
    if (!change(book)) {
        return {};
    }
    return write_book(path, book);
}

} // namespace

Outcome<ClaimedAsk> claim_ask(const std::string& path, const FollowKey& key,
                              const FollowEntry* mine, FollowTime now) {
    // Filled in inside the change; read only once change_state_file has succeeded.
    ClaimedAsk claimed;
    const Done done = change_state_file(path, now, [&](FollowBook& book) {
        // The verdict is judged on a scratch book holding this copy's entry merged (merge_books)
        // with the file's, so asks already counted by another copy count here too.
        FollowBook judged;
        if (mine != nullptr) {
            judged.entries.emplace(key, *mine);
        }
        if (const auto found = book.entries.find(key); found != book.entries.end()) {
            FollowBook theirs;
            theirs.entries.emplace(key, found->second);
            merge_books(judged, theirs);
        }
        const auto entry = judged.entries.find(key);
        claimed.verdict =
            ask_verdict(entry != judged.entries.end() ? &entry->second : nullptr, now);
        // Only an allowed ask is noted and put into the file's book; on a skip the lambda returns
        // false and nothing is written.
        if (claimed.verdict == SkipReason::none) {
            FollowEntry& counted = judged.entries[key];
            note_ask(counted, now);
            book.entries[key] = std::move(counted);
        }
        // Copied after the change, whatever the verdict, so the caller sees the file as it now
        // stands.
        claimed.on_disk = book;
        return claimed.verdict == SkipReason::none;
    });
    if (!done) {
        return done.failure();
    }
    return claimed;
}

Done count_ask(const std::string& path, const FollowKey& key, FollowTime now) {
    return change_state_file(path, now, [&](FollowBook& book) {
        // operator[] makes an empty entry for a key the file lacks, so an ask of an unknown number
        // is still counted.
        note_ask(book.entries[key], now);
        return true;
    });
}

Done write_merged_state(const std::string& path, FollowBook& book,
                        const std::set<FollowKey>& dropped, FollowTime now) {
    return change_state_file(path, now, [&](FollowBook& on_disk) {
        merge_books(book, on_disk);
        // Dropped keys are erased after the merge, so a deleted row's entry cannot come back from
        // the file's copy.
        for (const FollowKey& key : dropped) {
            book.entries.erase(key);
        }
        for (auto& [key, entry] : book.entries) {
            trim_asks(entry, now);
        }
        // An entry left with nothing (an account check's, a day later) goes.
        std::erase_if(book.entries, [](const auto& item) { return item.second == FollowEntry{}; });
        // The written book is `book` itself, so after success the caller holds exactly what is on
        // disk.
        on_disk = book;
        return true;
    });
}

Done save_state_file(const std::string& path, FollowBook& book,
                     const std::vector<TrackingRecord>& rows, FollowTime now) {
    std::set<FollowKey> live;
    for (const TrackingRecord& row : rows) {
        // A row that yields no key adds nothing to `live`.
        if (auto key = follow_key(row)) {
            live.insert(std::move(*key));
        }
    }
    keep_only(book, live);
    for (auto& [key, entry] : book.entries) {
        trim_asks(entry, now);
    }
    // Unlike the changes above, this write takes no lock and does not read the file first.
    return write_book(path, book);
}

} // namespace kesvane
