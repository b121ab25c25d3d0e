#include "loader/private_library.h"

#include <dlfcn.h>
#include <filesystem>
#include <vector>

namespace kesvane {

namespace {

std::string program_folder() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

} // namespace

void* load_private_library(const std::string& file, std::string& failure) {
    std::vector<std::string> candidates;
    if (file.find('/') != std::string::npos) {
        candidates.push_back(file);
    } else {
        if (const std::string folder = program_folder(); !folder.empty()) {
            candidates.push_back(folder + "/" + file);
            candidates.push_back(folder + "/../lib/kesvane/" + file);
        }
        candidates.push_back(file); // the system's search path
    }
    for (const std::string& candidate : candidates) {
        if (void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE)) {
            return handle;
        }
        if (const char* why = ::dlerror()) {
            failure = why;
        }
    }
    return nullptr;
}

} // namespace kesvane
