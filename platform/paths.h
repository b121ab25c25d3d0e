// Paths held as UTF-8 text, and std::filesystem paths made from them. The
// MinGW runtime reads a path given as std::string in the system's ANSI code
// page, not as UTF-8, so paths go through these functions, never through
// std::filesystem::path(std::string).
#pragma once

#include <filesystem>
#include <string>

namespace kesvane::platform {

std::filesystem::path native_path(const std::string& utf8);
std::string utf8_path(const std::filesystem::path& path);

// The path made absolute and tidied ("a/./b/../c" as "a/c"), without
// touching the disk; the path itself when that fails.
std::string absolute_path(const std::string& path);

// The path with links resolved; empty when it cannot be resolved.
std::string resolved_path(const std::string& path);

} // namespace kesvane::platform
