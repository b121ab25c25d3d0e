// Feeds arbitrary addresses to their division into host, port and path, as
// the request routine does with every address it is given. A byte of 0x81
// and above starts a two-byte character, whatever follows it, so neither a
// "/" nor a ":" right after one divides anything.
#include "fuzz/require.h"
#include "net/web_request.h"
#include "text/gbk_text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string url(reinterpret_cast<const char*>(data), size);
    const std::string host = kesvane::split_host(url);
    // The host holds no "/" or ":" of its own, so dividing it again gives it back.
    require(kesvane::split_host(host) == host, "a host that divides again");
    require(kesvane::ascii_lower(url).find(host) != std::string::npos,
            "a host that is not in the address");
    if (url.find(':') == std::string::npos) {
        require(kesvane::split_port(url) == 80, "a port other than 80 without a colon");
    } else {
        (void)kesvane::split_port(url); // any number: the request routine judges it
    }
    const std::string path = kesvane::split_path(url);
    require(!path.empty() && path.front() == '/', "a path that does not start with a slash");
    require(path == "/" || url.ends_with(path), "a path that is not the end of the address");
    return 0;
}
