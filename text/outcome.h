// What an operation gives back when it can fail: its value, or the failure
// with its cause. Libraries return the cause and never log or show it; the
// window layer chooses the words the user sees and logs the detail.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace kesvane {

enum class FailureKind {
    open,     // a file could not be opened, or is no file of the kind wanted
    read,     // reading failed or ended early
    append,   // a new record could not be added
    write,    // writing in place failed
    rewrite,  // a whole-file replacement failed; the old file is left
    refused,  // the operation does not apply (no such record, read-only, ...)
    exchange, // a network exchange failed
    parse,    // bytes from outside could not be read as what they claim to be
};

// Lower-case name of a kind, for log lines.
constexpr const char* failure_kind_name(FailureKind kind) {
    switch (kind) {
    case FailureKind::open:
        return "open";
    case FailureKind::read:
        return "read";
    case FailureKind::append:
        return "append";
    case FailureKind::write:
        return "write";
    case FailureKind::rewrite:
        return "rewrite";
    case FailureKind::refused:
        return "refused";
    case FailureKind::exchange:
        return "exchange";
    case FailureKind::parse:
        return "parse";
    }
    return "failure";
}

struct Failure {
    FailureKind kind = FailureKind::refused;
    // The cause in words, for the log: the file and strerror(errno), curl's
    // message, the line that could not be read.
    std::string detail;
    // errno, curl's code or a line number; 0 when there is none.
    int code = 0;
};

// A value, or the failure that kept it from being made. A caller that means
// to drop one says so with static_cast<void>.
template <class T> class [[nodiscard]] Outcome {
public:
    Outcome(T value) : state_(std::move(value)) {}
    Outcome(Failure failure) : state_(std::move(failure)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<0>(state_); }
    T& value() & { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    // Only when !ok().
    const Failure& failure() const { return std::get<1>(state_); }

private:
    std::variant<T, Failure> state_;
};

// Success without a value.
template <> class [[nodiscard]] Outcome<void> {
public:
    Outcome() = default;
    Outcome(Failure failure) : failure_(std::move(failure)), ok_(false) {}

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    // Only when !ok().
    const Failure& failure() const { return failure_; }

private:
    Failure failure_;
    bool ok_ = true;
};

using Done = Outcome<void>;

} // namespace kesvane
