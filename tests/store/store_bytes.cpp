/*
 * Gives each test its own empty temporary folder. SetUp closes any current store and then creates
 * a folder with a unique name. TearDown closes the store again and removes the folder with
 * everything in it.
 */
#include "tests/store/store_bytes.h"

#include "saved/store/record_store.h"

#ifdef _WIN32
#include <random>
#endif

namespace store_test {

void StoreTest::SetUp() {
    kesvane::close_store();
#ifdef _WIN32
    // No mkdtemp on Windows: a random name, taken only if nobody has it.
    std::random_device random;
    for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
        const auto name =
            std::filesystem::temp_directory_path() / ("store_test." + std::to_string(random()));
        if (std::filesystem::create_directory(name)) {
            folder_ = name.generic_string();
        }
    }
    ASSERT_FALSE(folder_.empty());
#else
    std::string name = (std::filesystem::temp_directory_path() / "store_test.XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the name buffer must be writable; folder_ takes the
    // resulting path.
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
#endif
}

void StoreTest::TearDown() {
    kesvane::close_store();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace store_test
