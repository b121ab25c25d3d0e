// The host is taken from the authority as a URL parser takes it (after the
// last "@", up to the port), so that "http://127.0.0.1@example.com" is not
// mistaken for this machine.
#include "net/secret_address.h"

#include <string>

namespace kesvane {

namespace {

constexpr std::string_view kRefusalStart = "refused to send a key or signature in the clear to ";

std::string lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c + ('a' - 'A'));
        }
    }
    return out;
}

bool starts_with_scheme(std::string_view url, std::string_view scheme) {
    return url.size() >= scheme.size() && lower(url.substr(0, scheme.size())) == scheme;
}

// The authority of an http address: scheme, user and port taken off.
std::string http_host(std::string_view url) {
    std::string_view rest = url.substr(std::string_view("http://").size());
    rest = rest.substr(0, rest.find_first_of("/?#\\"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        rest = rest.substr(at + 1);
    }
    if (!rest.empty() && rest.front() == '[') {
        const auto close = rest.find(']');
        return close == std::string_view::npos ? std::string() : lower(rest.substr(0, close + 1));
    }
    return lower(rest.substr(0, rest.find(':')));
}

// Scheme and host, for the log.
std::string where(std::string_view url) {
    const auto scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) {
        return "an address without a scheme";
    }
    std::string_view rest = url.substr(scheme_end + 3);
    rest = rest.substr(0, rest.find_first_of("/?#\\"));
    if (const auto at = rest.rfind('@'); at != std::string_view::npos) {
        rest = rest.substr(at + 1);
    }
    return std::string(url.substr(0, scheme_end + 3)) + std::string(rest);
}

} // namespace

bool secret_may_travel_to(std::string_view url) {
    if (starts_with_scheme(url, "https://")) {
        return true;
    }
    if (!starts_with_scheme(url, "http://")) {
        return false;
    }
    const std::string host = http_host(url);
    return host == "127.0.0.1" || host == "[::1]" || host == "localhost";
}

Failure secret_refusal(std::string_view url) {
    return Failure{FailureKind::refused, std::string(kRefusalStart) + where(url), 0};
}

bool is_secret_refusal(const Failure& failure) {
    return failure.kind == FailureKind::refused && failure.detail.starts_with(kRefusalStart);
}

} // namespace kesvane
