/*
 * Writes the result page to a fixed file in the TEMP folder. It first writes the bytes to a
 * sibling file named after the process id and a counter, then renames that file over the page. A
 * reader therefore sees either the old page or the new one whole. delete_report_page uses the same
 * naming to remove only this process's leftover staged files. Each failure carries the path and
 * the system's errno text.
 */
#include "couriers/report_page.h"

#include "config/config_values.h"
#include "platform/file_access.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace kesvane {

namespace {

std::string temp_folder() {
    // The first variable in environ order whose name equals_text matches "temp" wins. A variable
    // with an empty value is passed over.
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        const size_t equals = variable.find('=');
        if (equals != std::string_view::npos && equals_text(variable.substr(0, equals), "temp") &&
            equals + 1 < variable.size()) {
            return std::string(variable.substr(equals + 1));
        }
    }
    std::error_code error;
    const std::filesystem::path system_temp = std::filesystem::temp_directory_path(error);
    // Falls back to the system temporary folder, then to "/tmp" if that lookup fails.
    return error ? std::string("/tmp") : system_temp.string();
}

Failure system_failure(FailureKind kind, const std::string& what, const std::string& path) {
    // errno is read before any string is built. Callers call this right after the failing call and
    // before cleanup, so the reported reason is that call's.
    const int code = errno;
    return Failure{kind, what + " " + path + ": " + std::strerror(code), code};
}

bool write_all(int fd, const std::string& bytes) {
    size_t written = 0;
    while (written < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop resumes at the first unwritten
        // byte.
        const long n = platform::write_next(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            return false;
        }
        written += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string report_path() {
    std::string folder = temp_folder();
    // Trailing slashes are stripped, so "/tmp//" yields "/tmp/temp.htm".
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    return folder + "/temp.htm";
}

Outcome<std::string> stage_report_page(const std::string& bytes) {
    static std::atomic<unsigned> counter{0};
    // For example, "…/temp.htm.part4242-0" and then "…-1". The process id separates processes, and
    // the atomic counter separates concurrent workers within one process.
    const std::string staged = report_path() + ".part" + std::to_string(platform::process_id()) +
                               "-" + std::to_string(counter.fetch_add(1));
    const int fd = platform::open_file(staged, platform::OpenFor::writing_afresh, 0600);
    if (fd < 0) {
        return system_failure(FailureKind::open, "creating", staged);
    }
    // The failure is captured before close and remove can overwrite errno. The staged file is
    // deleted, so the old page is untouched.
    if (!write_all(fd, bytes) || !platform::flush_file(fd)) {
        const Failure failure = system_failure(FailureKind::write, "writing", staged);
        platform::close_file(fd);
        platform::remove_file(staged);
        return failure;
    }
    platform::close_file(fd);
    return staged;
}

Done commit_report_page(const std::string& staged_path) {
    // An empty path is refused without touching any file.
    if (staged_path.empty()) {
        return Failure{FailureKind::refused, "no page was staged", 0};
    }
    const std::string page = report_path();
    // The browser pane may still be reading the page shown before; Windows
    // waits for it to let go.
    if (!platform::replace_file(staged_path, page)) {
        // The staged file is removed and the earlier page stays as it was.
        const Failure failure = system_failure(FailureKind::rewrite, "renaming over", page);
        platform::remove_file(staged_path);
        return failure;
    }
    return {};
}

Done write_report_page(const std::string& bytes) {
    Outcome<std::string> staged = stage_report_page(bytes);
    // The staging step has already cleaned up after itself, so there is nothing to remove here.
    if (!staged) {
        return staged.failure();
    }
    return commit_report_page(staged.value());
}

void delete_report_page() {
    const std::string page = report_path();
    platform::remove_file(page);
    // Pages this process staged but never showed (a worker ended between
    // writing and showing) go with it; other processes' files stay.
    const std::string own_prefix = "temp.htm.part" + std::to_string(platform::process_id()) + "-";
    const std::string folder = platform::utf8_path(platform::native_path(page).parent_path());
    for (const std::string& name : platform::folder_entries(folder)) {
        // This is a starts-with test. The trailing '-' keeps process 12 from matching
        // "temp.htm.part123-…".
        if (name.rfind(own_prefix, 0) == 0) {
            platform::remove_file(folder + "/" + name);
        }
    }
}

std::string api_report_footer(const Config& sites) {
    // Only the final literal, which holds non-ASCII text, passes through gbk(). The URLs and the
    // first part are used as given.
    return "\r\n<a href=\"" + sites.publisher_site_url + "/" +
           "\" target=\"_blank\"><font color=\"#0066FF\" size=\"2\">Powered by Kesvane & "
           "</font>\r\n<a href=\"" +
           sites.kuaidi100_site_url + "/" +
           gbk("\" target=\"_blank\"><font color=\"#0066FF\" size=\"2\">Powered  by "
               "快递100</font>\r\n\r\n</html>");
}

} // namespace kesvane
