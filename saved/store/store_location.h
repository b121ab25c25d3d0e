// Where "Danhao.edb" lives. The place is decided once, at the first use (the
// program's start-up), and kept for the whole run:
//  - an installed program keeps it in the user's data folder;
//  - otherwise an existing store beside the program is the store, even one
//    that may only be read;
//  - otherwise beside the program when that folder is writable;
//  - otherwise in the user's data folder;
//  - and when none of these can be had, there is no store at all.
#pragma once

#include <string>

namespace kesvane {

// Folder of the running program file, without a trailing separator.
std::string program_directory();

// Whether the program in `program_folder` is an installed copy: the folder
// is named "bin" and "../lib/kesvane" (where an install puts the skin
// engine) exists beside it. A copy run from its build folder or unpacked
// elsewhere is not installed.
bool is_installed_program(const std::string& program_folder);

// $XDG_DATA_HOME/kesvane, or ~/.local/share/kesvane when that variable is
// unset or not an absolute path; created when missing. Empty when it cannot
// be created.
std::string user_data_directory();

// The folder for the store by the rules above, for a program in
// `program_folder`; empty when there is none. Creates the user's data folder
// when it is chosen.
std::string choose_store_folder(const std::string& program_folder);

// The folder that holds the store: choose_store_folder(program_directory()),
// decided at the first call and kept. Empty when there is none.
std::string run_directory();

// Tests run the program against a temporary folder; an empty folder goes
// back to the choice above, made anew at the next call.
void set_run_directory(const std::string& folder);

// run_directory() + "/Danhao.edb"; empty when there is no store folder, so
// that no operation can reach a file outside the folders above.
std::string store_path();

} // namespace kesvane
