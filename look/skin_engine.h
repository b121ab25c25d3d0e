// The skin engine library, bound by name at the first call of each entry
// point and kept loaded for the rest of the run.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kesvane {

// The engine's file name: "libSkivra.so", looked for in the program's folder
// first and then along the system's search path. The environment variable
// KESVANE_SKIN_LIBRARY names another file or path instead.
std::string skin_library_file();

// The engine's entry points. A library or entry point that cannot be found
// is fatal: the handler below is given a text naming both (GBK), and then
// the program ends.
std::int32_t skivra_attach_res(const void* data, std::int32_t length, const char* password,
                               std::int32_t reserved1, std::int32_t reserved2,
                               std::int32_t reserved3);
std::int32_t skivra_detach();

// What the user is told, and what runs, before the program ends without its
// engine. Until one is set, the text is shown in a message box.
void on_skin_engine_missing(std::function<void(const std::string& text)> handler);

} // namespace kesvane
