// Loading the program's own libraries at run time.
#pragma once

#include <string>

namespace kesvane {

// Loads `file` from the program's folder, then from the private library
// folder of an installed copy (../lib/kesvane), then along the system's
// search path; a name with a slash is loaded as given. The library stays
// mapped until the process ends, as classes and styles it made may outlive
// any owner that could unload it. Returns nullptr and the loader's reason in
// `failure` when no candidate loads.
void* load_private_library(const std::string& file, std::string& failure);

} // namespace kesvane
