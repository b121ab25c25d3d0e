// Feeds arbitrary addresses to their division into host, port and path, as
// the request routine does with every address it is given. A byte of 0x81
// and above starts a two-byte character, whatever follows it, so neither a
// "/" nor a ":" right after one divides anything.
#include "fuzz/require.h"
#include "net/web_request.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    (void)kesvane::split_host(url);
    (void)kesvane::split_port(url);
    const std::string path = kesvane::split_path(url);
    require(!path.empty() && path.front() == '/', "a path that does not start with a slash");
    return 0;
}
