// What the cores ask about the running program and other processes: its
// process id, whether the writer of a temporary file still runs, where the
// program's file lies and where the user's data goes.
#pragma once

#include <string>

namespace kesvane::platform {

long process_id();

// A writer marks the temporary file it writes, open as `fd`, as its own for
// as long as it runs. On POSIX the process id in the file's name is the
// mark; on Windows it is a lock on the open file (LockFileEx), which the
// system lets go when the writer's process ends, however it ends.
void mark_as_being_written(int fd);

// Whether the temporary file at `path`, named with process id `pid`, was
// left by a writer that no longer runs.
bool writer_is_gone(const std::string& path, long pid);

// The running program's file; empty when it cannot be told.
std::string program_file();

// The folder for the user's own data, by the platform's rules, and the
// name of the program's folder there: $XDG_DATA_HOME (or
// ~/.local/share) and "kesvane" on Linux, %APPDATA% and "Kesvane" on
// Windows. Empty when there is no such folder.
std::string user_data_base();
const char* user_data_folder_name();

// The folder for what the program keeps of its own state (not the user's
// documents): $XDG_STATE_HOME (or ~/.local/state) on Linux, %LOCALAPPDATA%
// on Windows; the program's folder there is named as in the data folder.
// Empty when there is no such folder.
std::string user_state_base();

// Whether this process may create files in `folder`.
bool can_write_folder(const std::string& folder);

} // namespace kesvane::platform
