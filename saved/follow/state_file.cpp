// Loading, setting aside and writing the state file.
#include "saved/follow/state_file.h"

#include "saved/follow/follow_couriers.h"
#include "saved/follow/state_text.h"
#include "saved/store/store_file.h"
#include "saved/store/store_location.h"

#include "platform/file_access.h"

#include <cerrno>
#include <cstring>
#include <ctime>

namespace kesvane {

namespace {

Failure os_failure(FailureKind kind, const std::string& what, int error) {
    return Failure{kind, what + ": " + std::strerror(error), error};
}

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
    const int fd = platform::open_file(path, platform::OpenFor::reading);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string bytes;
    platform::FileFacts info;
    if (platform::describe_open_file(fd, info) && info.size > 0) {
        bytes.reserve(static_cast<size_t>(info.size));
    }
    char buffer[65536];
    for (;;) {
        const long got = platform::read_next(fd, buffer, sizeof buffer);
        if (got < 0) {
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
    const size_t slash = store_file.rfind('/');
    return (slash == std::string::npos ? std::string() : store_file.substr(0, slash + 1)) +
           kStateFileName;
}

std::string state_file_path() {
    return state_file_beside(store_path());
}

Outcome<LoadedState> load_state_file(const std::string& path, FollowTime now) {
    LoadedState loaded;
    auto bytes = read_whole(path);
    if (!bytes) {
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
    loaded.set_aside_as = move_aside(path, now);
    if (loaded.set_aside_as.empty()) {
        return os_failure(FailureKind::rewrite,
                          "cannot move aside " + path + " (" + parsed.failure().detail + ")",
                          errno);
    }
    loaded.set_aside_because = parsed.failure();
    loaded.set_aside_because.detail = path + ": " + loaded.set_aside_because.detail;
    return loaded;
}

Done save_state_file(const std::string& path, FollowBook& book,
                     const std::vector<TrackingRecord>& rows, FollowTime now) {
    std::set<FollowKey> live;
    for (const TrackingRecord& row : rows) {
        if (auto key = follow_key(row)) {
            live.insert(std::move(*key));
        }
    }
    keep_only(book, live);
    for (auto& [key, entry] : book.entries) {
        trim_asks(entry, now);
    }
    const std::string text = state_text(book);
    errno = 0;
    const int fd = store_file::replace_file(path, text, -1);
    if (fd < 0) {
        return os_failure(FailureKind::rewrite, "cannot write " + path, errno != 0 ? errno : EIO);
    }
    platform::close_file(fd);
    return {};
}

} // namespace kesvane
