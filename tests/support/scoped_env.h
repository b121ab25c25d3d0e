// Environment variables a test sets for its own cases: each change is
// followed by a fresh reading of the configuration values, and everything
// touched is put back as it was (and read again) when the scope ends, also
// when an assertion returns early. A window that holds its own settings is
// told to read them again too, through follow_with.
#pragma once

#include "config/config.h"

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <unistd.h> // environ
#include <utility>
#include <vector>

namespace kesvane::testing {

// A value for ScopedEnv: nullptr stands for an unset variable.
inline std::optional<std::string> value_or_unset(const char* value) {
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

class ScopedEnv {
public:
    using Values = std::vector<std::pair<std::string, std::optional<std::string>>>;

    ScopedEnv() = default;
    // nullopt unsets the variable; one reading of the values for all of them.
    explicit ScopedEnv(const Values& values) { set_all(values); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv() {
        // Newest first, so that a variable changed twice ends as it began.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            put(it->first, it->second);
        }
        reload();
    }

    // `reread` runs after each reading of the values, until it is replaced
    // or cleared with {}: a window up meanwhile holds the values it read
    // itself, and takes a change only when told, as after 设置. Clear it
    // before what it reads is gone.
    ScopedEnv& follow_with(std::function<void()> reread) {
        reread_ = std::move(reread);
        return *this;
    }

    ScopedEnv& set(const std::string& name, const std::string& value) {
        return set_all({{name, value}});
    }
    ScopedEnv& unset(const std::string& name) { return set_all({{name, std::nullopt}}); }

    ScopedEnv& set_all(const Values& values) {
        for (const auto& [name, value] : values) {
            remember(name);
            put(name, value);
        }
        reload();
        return *this;
    }

    // Every KESVANE_ variable the test runner handed down is unset, so that
    // only the values a test sets count.
    ScopedEnv& unset_program_values() {
        Values values;
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string line = *entry;
            if (line.rfind("KESVANE_", 0) == 0) {
                values.push_back({line.substr(0, line.find('=')), std::nullopt});
            }
        }
        return set_all(values);
    }

private:
    void remember(const std::string& name) {
        const char* value = std::getenv(name.c_str());
        saved_.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    static void put(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }

    void reload() const {
        reload_config();
        if (reread_) {
            reread_();
        }
    }

    Values saved_;
    std::function<void()> reread_;
};

} // namespace kesvane::testing
