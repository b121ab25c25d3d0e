#include "tests/store/store_bytes.h"

#include "saved/store/record_store.h"

namespace store_test {

void StoreTest::SetUp() {
    std::string name = (std::filesystem::temp_directory_path() / "store_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    folder_ = name;
}

void StoreTest::TearDown() {
    store.close();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

} // namespace store_test
