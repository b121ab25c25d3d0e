/*
 * Converts between UTF-8 text and filesystem paths through char8_t strings, so the bytes are read
 * as UTF-8 on every platform. On failure, absolute falls back to the given path and resolved gives
 * empty.
 */
#include "platform/paths.h"

namespace kesvane::platform {

namespace fs = std::filesystem;

fs::path native_path(const std::string& utf8) {
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string utf8_path(const fs::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string absolute_path(const std::string& path) {
    std::error_code error;
    const fs::path absolute = fs::absolute(native_path(path), error);
    return error ? path : utf8_path(absolute.lexically_normal());
}

std::string resolved_path(const std::string& path) {
    std::error_code error;
    const fs::path canonical = fs::canonical(native_path(path), error);
    // canonical needs every part of the path to exist, so a missing file gives an empty string.
    return error ? std::string() : utf8_path(canonical);
}

} // namespace kesvane::platform
