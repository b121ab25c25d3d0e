// This test program started again as a child that runs one test, and ended
// without warning: SIGKILL on POSIX, TerminateProcess on Windows. What the
// child is to work on reaches it through the environment.
#pragma once

#include <string>

namespace store_test {

class ChildProcess {
public:
    // Runs the tests `filter` names (a --gtest_filter) with the environment
    // variable `name` set to `value` (UTF-8).
    ChildProcess(const std::string& filter, const std::string& name, const std::string& value);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const;
    // Ends the child at once and waits until it is gone; true when it was
    // still running and its end came from this kill.
    bool kill();

private:
#ifdef _WIN32
    void* process_ = nullptr;
#else
    long pid_ = -1;
#endif
};

// The environment variable `name` in UTF-8; empty when unset.
std::string environment_value(const std::string& name);

} // namespace store_test
