#include "tools/standin/request_log.h"

#include "tools/standin/html_text.h"

#include <algorithm>

namespace kesvane {

std::string LoggedRequest::path() const {
    // With no '?', find gives npos and substr(0, npos) keeps the whole target: "/api?id=1" gives
    // "/api", and "/api" stays "/api".
    return target.substr(0, target.find('?'));
}

std::string LoggedRequest::header(std::string_view name) const {
    for (const auto& line : header_lines) {
        const std::size_t colon = line.find(':');
        if (colon != std::string::npos &&
            standin::equal_ignoring_ascii_case(std::string_view(line).substr(0, colon), name)) {
            // Only one space after the colon is skipped, so "Cookie:  a=1" gives " a=1". The first
            // matching line wins. An absent header gives "", which only has_header tells apart
            // from a present empty value.
            std::size_t start = colon + 1;
            if (start < line.size() && line[start] == ' ') {
                ++start;
            }
            return line.substr(start);
        }
    }
    return {};
}

bool LoggedRequest::has_header(std::string_view name) const {
    return std::any_of(header_lines.begin(), header_lines.end(), [name](const std::string& line) {
        const std::size_t colon = line.find(':');
        return colon != std::string::npos &&
               standin::equal_ignoring_ascii_case(std::string_view(line).substr(0, colon), name);
    });
}

void RequestLog::add(LoggedRequest request) {
    // The sink is copied under the lock and called after the lock is released, so a sink that
    // calls back into this log does not deadlock on mutex_.
    std::function<void(const LoggedRequest&)> sink;
    {
        std::lock_guard lock(mutex_);
        entries_.push_back(request);
        sink = sink_;
    }
    arrived_.notify_all();
    if (sink) {
        sink(request);
    }
}

std::vector<LoggedRequest> RequestLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

void RequestLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

std::optional<LoggedRequest> RequestLog::wait_for(const Match& match,
                                                  std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    std::optional<LoggedRequest> found;
    // The predicate runs before any waiting, so a request logged before this call is found at
    // once. The earliest matching entry is returned; on timeout, found stays empty.
    arrived_.wait_for(lock, timeout, [&] {
        const auto it = std::find_if(entries_.begin(), entries_.end(), match);
        if (it != entries_.end()) {
            found = *it;
        }
        return found.has_value();
    });
    return found;
}

void RequestLog::set_sink(std::function<void(const LoggedRequest&)> sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

} // namespace kesvane
