// The store's part of the program's start-up: decide where the store lives,
// clear away what killed rewrites left there, write the empty store when
// there is none, and find out whether the store can be read.
#pragma once

#include <string>

namespace kesvane {

struct StoreStartup {
    std::string path;   // the store file; empty when there is no store
    std::string notice; // GBK; what the user must be told once, empty when all is well
};

// Never changes an existing store file. Leaves no store open.
StoreStartup prepare_store();

// What the user is told, once, when the store that the list shows turns
// unreadable while the program runs (another program changed it); GBK.
std::string store_broke_notice(const std::string& path);

} // namespace kesvane
