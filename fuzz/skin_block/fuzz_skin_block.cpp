// Feeds arbitrary skin blocks to the reader the engine uses. The first byte
// chooses the form of the rest: even, a whole block as the engine gets it;
// odd, a payload that is sealed here first, so that the fuzzer reaches the
// records behind the checksum and the scrambling. A block that reads must
// read the same after being packed again.
#include "fuzz/require.h"
#include "look/skivra/format/skin_format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The password of the program's own skins.
constexpr char kPassword[] = "K";

} // namespace

using fuzzing::require;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 1u << 20) {
        return 0;
    }
    std::vector<std::uint8_t> block(data + 1, data + size);
    if (data[0] & 1) {
        block = skivra::seal_payload(std::move(block), kPassword);
    }
    // Read from a block of its own exact size, so that a read past it is caught.
    block.shrink_to_fit();
    skivra::Skin skin;
    const skivra::Result result =
        skivra::unpack_skin(block.data(), static_cast<std::int32_t>(block.size()), kPassword, skin);
    if (result != skivra::kOk) {
        require(skin == skivra::Skin{}, "a block that does not read changed the skin");
        return 0;
    }
    const std::vector<std::uint8_t> again = skivra::pack_skin(skin, kPassword);
    skivra::Skin reread;
    require(skivra::unpack_skin(again.data(), static_cast<std::int32_t>(again.size()), kPassword,
                                reread) == skivra::kOk,
            "a packed skin does not read");
    require(reread == skin, "a skin changed on packing it again");
    return 0;
}
