/*
 * Starts this test program again as a child that runs only the tests a gtest filter names, with
 * one environment variable set for it, and ends the child by killing it at once. On Windows the
 * variable is set in this process just long enough for CreateProcessW to copy the environment,
 * then removed. On POSIX a separate environment block is built for posix_spawn. kill() always
 * waits for the child and releases it, so the destructor leaves no handle or unreaped child
 * behind. environment_value reads a variable as UTF-8 on both platforms.
 */
#include "tests/store/child_process.h"

#include "platform/process.h"

#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <spawn.h>
#include <string_view>
#include <sys/wait.h>
extern char** environ;
#endif

namespace store_test {

#ifdef _WIN32

namespace {

// The first call, with no buffer, returns the length in UTF-16 units. The second call converts
// into a buffer of that size. Because the length is passed explicitly, no terminator is counted,
// and an empty input gives an empty result.
std::wstring wide(const std::string& utf8) {
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), length);
    return out;
}

} // namespace

ChildProcess::ChildProcess(const std::string& filter, const std::string& name,
                           const std::string& value) {
    // The child inherits the environment as it is when it starts.
    SetEnvironmentVariableW(wide(name).c_str(), wide(value).c_str());
    const std::wstring program = wide(kesvane::platform::program_file());
    // The program path is quoted so that spaces in it stay one argument. CreateProcessW may change
    // the command-line buffer it is given, so a writable wstring is passed through data().
    std::wstring command = L"\"" + program + L"\" --gtest_filter=" + wide(filter);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // Passing a null environment makes the child copy this process's current environment,
    // including the variable set just before.
    if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       nullptr, &startup, &info)) {
        // Only the process handle is needed, to wait for and end the child, so the thread handle
        // is closed straight away.
        CloseHandle(info.hThread);
        process_ = info.hProcess;
    }
    // The variable is removed again whether or not the child started, so later children and this
    // process do not see it.
    SetEnvironmentVariableW(wide(name).c_str(), nullptr);
}

ChildProcess::~ChildProcess() {
    kill();
}

bool ChildProcess::started() const {
    return process_ != nullptr;
}

bool ChildProcess::kill() {
    if (process_ == nullptr) {
        return false;
    }
    // A zero-timeout wait tells whether the child is still running. TerminateProcess is called
    // only in that case, and only then can the result be true.
    const bool running = WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
    const bool killed = running && TerminateProcess(process_, 137);
    // The wait runs even when the child had already ended, so the handle is closed only once the
    // process is gone.
    WaitForSingleObject(process_, INFINITE);
    CloseHandle(process_);
    process_ = nullptr;
    return killed;
}

// The variable is read in wide form and converted back with the same two-call sizing pattern used
// by wide().
std::string environment_value(const std::string& name) {
    const wchar_t* value = _wgetenv(wide(name).c_str());
    if (value == nullptr) {
        return {};
    }
    const std::wstring text(value);
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                           nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                        nullptr, nullptr);
    return out;
}

#else

ChildProcess::ChildProcess(const std::string& filter, const std::string& name,
                           const std::string& value) {
    // The variable is handed to the child alone; this process's environment
    // stays as it is.
    const std::string entry = name + "=" + value;
    // Every entry of this process's environment is copied except one that begins with "name=", so
    // the new value replaces an inherited one instead of appearing twice. The compared prefix
    // includes '=', so for name DIR the entry "DIR=old" is dropped but "DIRS=x" is kept.
    std::vector<std::string> entries;
    for (char** own = environ; *own != nullptr; ++own) {
        if (std::string_view(*own).substr(0, name.size() + 1) != entry.substr(0, name.size() + 1)) {
            entries.emplace_back(*own);
        }
    }
    entries.push_back(entry);
    // These pointers point into the strings of `entries`, which stay alive in this scope until
    // posix_spawn has returned.
    std::vector<char*> child_environment;
    for (std::string& text : entries) {
        child_environment.push_back(text.data());
    }
    child_environment.push_back(nullptr);
    const std::string program = kesvane::platform::program_file();
    std::string filter_flag = "--gtest_filter=" + filter;
    // posix_spawn takes non-const char pointers, hence the casts. The program path is also used as
    // argv[0].
    char* argv[] = {const_cast<char*>(program.c_str()), filter_flag.data(), nullptr};
    pid_t pid = -1;
    // On failure pid_ stays -1, so started() returns false and kill() does nothing.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, child_environment.data()) == 0) {
        pid_ = pid;
    }
}

ChildProcess::~ChildProcess() {
    kill();
}

bool ChildProcess::started() const {
    return pid_ > 0;
}

bool ChildProcess::kill() {
    if (pid_ <= 0) {
        return false;
    }
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    int status = 0;
    waitpid(static_cast<pid_t>(pid_), &status, 0);
    // Resetting pid_ makes a later kill(), including the one in the destructor, return false
    // without signalling.
    pid_ = -1;
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::string environment_value(const std::string& name) {
    const char* value = std::getenv(name.c_str());
    // An unset variable and one set to an empty value both give "".
    return value ? value : "";
}

#endif

} // namespace store_test
