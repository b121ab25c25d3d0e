// The line editing is done on the raw text, since QSettings would rewrite
// the whole file in its own order and drop every comment. The file is
// written beside and renamed over by hand rather than through QSaveFile:
// QSaveFile makes its file with the umask's mode and narrows it afterwards,
// and the key may be in it.
#include "config/settings_writer.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kesvane {

namespace {

// '\r' is stripped as well, so keys on CRLF lines still match; the raw line is what gets copied
// out.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

// Called only on a line already known to be "[...]". "[]" and "[ general ]" both count as the
// unnamed part.
bool is_general_section(const std::string& line) {
    const std::string name = trimmed(line.substr(1, line.size() - 2));
    std::string lower;
    for (const char c : name) {
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    }
    return lower.empty() || lower == "general";
}

} // namespace

// Values made only of ASCII letters, digits and . _ - : / @ + are written bare. Anything else,
// including empty text, spaces, commas or non-ASCII bytes, is quoted with '"' and '\' escaped. For
// example, a "b" becomes "a \"b\"", and empty text becomes "".
std::string settings_value_text(const std::string& value) {
    bool plain = !value.empty();
    for (const unsigned char c : value) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-' || c == ':' ||
                          c == '/' || c == '@' || c == '+';
        plain = plain && safe;
    }
    if (plain) {
        return value;
    }
    std::string quoted = "\"";
    for (const char c : value) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "\"";
}

// A final piece without a newline is kept, and a trailing newline adds no empty line. Every output
// line ends in "\n", and an empty old text gives no lines.
std::string apply_settings_changes(const std::string& old_text, const SettingsChanges& changes) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < old_text.size()) {
        const size_t end = old_text.find('\n', start);
        lines.push_back(old_text.substr(start, end == std::string::npos ? end : end - start));
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }

    std::vector<std::string> out;
    std::set<std::string> done;
    // Lines before any section header belong to the unnamed part.
    bool in_general = true;
    // Where new names go: after the last line of the unnamed/[General] part.
    size_t insert_at = 0;
    // Once a named section has appeared, only a later general header and the keys rewritten under
    // it move the insertion point.
    bool left_general = false;
    for (const std::string& raw : lines) {
        const std::string line = trimmed(raw);
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            in_general = is_general_section(line);
            if (!in_general) {
                left_general = true;
            }
            out.push_back(raw);
            if (in_general) {
                // Placed right after a general header, new names go under it even when that part
                // is empty.
                insert_at = out.size();
            }
            continue;
        }
        const size_t equals = line.find('=');
        const bool comment = line.empty() || line[0] == ';' || line[0] == '#';
        // Only keys of the general part are matched. The same name under [net], and comment lines
        // holding '=', are copied unchanged.
        if (in_general && !comment && equals != std::string::npos) {
            const std::string key = trimmed(line.substr(0, equals));
            const auto change = changes.find(key);
            if (change != changes.end()) {
                // The first occurrence is rewritten in place and later duplicates are dropped; a
                // change without a value drops every occurrence. With "a = 1" written twice and a
                // set to 2, one line "a = 2" stays where the first stood.
                if (!done.contains(key) && change->second) {
                    out.push_back(key + " = " + settings_value_text(*change->second));
                }
                done.insert(key);
                insert_at = out.size();
                continue;
            }
        }
        out.push_back(raw);
        // Blank lines do not move the point, so added names land before the trailing blanks of the
        // unnamed part.
        if (in_general && !left_general && !line.empty()) {
            insert_at = out.size();
        }
    }
    std::vector<std::string> added;
    // Names the file lacked are added in the changes' iteration order; removing an absent name
    // adds nothing.
    for (const auto& [name, value] : changes) {
        if (!done.contains(name) && value) {
            added.push_back(name + " = " + settings_value_text(*value));
        }
    }
    // With an empty old text insert_at is 0, and the file becomes just the added lines.
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(insert_at), added.begin(), added.end());

    std::string text;
    for (const std::string& line : out) {
        text += line + "\n";
    }
    return text;
}

namespace {

// `code` keeps the errno, and `detail` gets the system's text for it.
Failure failure_of(FailureKind kind, const std::string& what, int error) {
    return Failure{kind, what + ": " + std::strerror(error), error};
}

// Makes the folder and the folders above it that are missing, each for the
// owner alone; the settings folder itself is narrowed to the owner if an
// older version made it readable by all.
Done make_private_folder(const std::string& folder) {
    const auto slash = folder.find_last_of('/');
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode)) {
            return failure_of(FailureKind::open, folder, ENOTDIR);
        }
        // Only group and other bits are cleared, so a 0755 folder becomes 0700.
        if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), st.st_mode & 0700) != 0) {
            return failure_of(FailureKind::open, folder, errno);
        }
        return {};
    }
    // Missing parents are made first, recursively. The recursion stops at a top-level absolute
    // folder or at a relative name without '/'.
    if (slash != std::string::npos && slash > 0) {
        const std::string parent = folder.substr(0, slash);
        if (::stat(parent.c_str(), &st) != 0) {
            if (Done made = make_private_folder(parent); !made) {
                return made;
            }
        }
    }
    // EEXIST is tolerated, since the folder may appear between the stat and the mkdir.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return failure_of(FailureKind::open, folder, errno);
    }
    return {};
}

Done read_whole_file(const std::string& path, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is no failure: the text stays empty and the file is written new.
        return errno == ENOENT ? Done{} : failure_of(FailureKind::read, path, errno);
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return failure_of(FailureKind::read, path, error);
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return {};
}

// Loops because write may put fewer bytes than asked; a return of 0 counts as failure so the loop
// cannot spin forever.
bool write_all(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Writes beside, flushes and renames over: a crash leaves the old file or
// the new one. mkostemp makes the file for the owner alone from the start.
Done replace_private_file(const std::string& path, const std::string& text) {
    // The temporary file sits in the same folder, so the rename stays on one filesystem.
    std::string temporary = path + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return failure_of(FailureKind::rewrite, path, errno);
    }
    // The data is flushed before the rename points the name at it. On failure the temporary file
    // is removed and the old file is left as it was.
    if (!write_all(fd, text) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure_of(FailureKind::rewrite, path, error);
    }
    ::close(fd);
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure_of(FailureKind::rewrite, path, error);
    }
    // The slash is kept in `folder`, and a bare file name gives "" and so ".". The folder is
    // flushed so that the rename itself lasts; a failure here is ignored because the file is
    // already replaced.
    const std::string folder = path.substr(0, path.find_last_of('/') + 1);
    if (const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
        dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

} // namespace

Done update_settings_file(const std::string& path, const SettingsChanges& changes) {
    if (path.empty()) {
        // settings_file_path gives an empty path when there is no home.
        return Failure{FailureKind::open, "no settings file: HOME is not set", 0};
    }
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos && slash > 0) {
        // The folder failure keeps its kind and code, and its detail is prefixed with the file's
        // path.
        if (Done made = make_private_folder(path.substr(0, slash)); !made) {
            return Failure{made.failure().kind,
                           "cannot make the folder of " + path + ": " + made.failure().detail,
                           made.failure().code};
        }
    }
    std::string old_text;
    // A read error stops before writing, so the existing settings are not replaced by the changes
    // alone.
    if (Done read = read_whole_file(path, old_text); !read) {
        return read;
    }
    return replace_private_file(path, apply_settings_changes(old_text, changes));
}

} // namespace kesvane
