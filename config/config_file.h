// The settings file: the configuration values written as "name = value"
// lines of an INI file, for users who would rather not set environment
// variables.
#pragma once

#include "text/outcome.h"

#include <map>
#include <span>
#include <string>
#include <vector>

namespace kesvane {

// $XDG_CONFIG_HOME/kesvane/kesvane.conf, or ~/.config/kesvane/kesvane.conf
// when that variable is unset or not an absolute path. Empty without a home.
std::string settings_file_path();

// The system-wide settings files, most important first: kesvane/kesvane.conf
// in each absolute folder of $XDG_CONFIG_DIRS, or in /etc/xdg when that
// variable is unset or empty. They stand below the user's own file.
std::vector<std::string> system_settings_file_paths();

struct SettingsFile {
    // The known names the file sets, with their values.
    std::map<std::string, std::string> values;
    // What could not be read and what was left out: the kind (read for the
    // file, parse for a line), in `detail` one line naming the file and,
    // where there is one, the line, and the line's number in `code`.
    std::vector<Failure> problems;
};

// Reads `path`; a missing file gives nothing and no problem. Only the names
// in `known_names` are taken; any other key is a problem, and so is a line
// that is neither a key, a section, a comment nor blank.
SettingsFile read_settings_file(const std::string& path, std::span<const char* const> known_names);

} // namespace kesvane
