// Writing values into the user's settings file from the settings window:
// the lines and comments the user wrote stay, and a crash or a full disk
// never leaves a half-written file.
#pragma once

#include "text/outcome.h"

#include <map>
#include <optional>
#include <string>

namespace kesvane {

// For each name: the new value, or nullopt to take the name out of the file.
using SettingsChanges = std::map<std::string, std::optional<std::string>>;

// The text of a settings file `old_text` with `changes` made: a name's first
// "name = value" line outside any section other than [General] gets the new
// value (or goes), later lines of the same name go, and names not yet there
// are added after the last such line (before the first other section).
// Every other line, comment and blank stays as it was.
std::string apply_settings_changes(const std::string& old_text, const SettingsChanges& changes);

// Reads `path` (a missing file is empty), makes the changes and writes the
// result beside it, flushed, then renamed over it, readable and writable by
// the owner only (0600). The folder is made (0700) when missing.
Done update_settings_file(const std::string& path, const SettingsChanges& changes);

// A value as the file holds it: plain where QSettings reads it back
// unchanged, else quoted with backslash escapes.
std::string settings_value_text(const std::string& value);

} // namespace kesvane
