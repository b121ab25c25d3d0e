// The fingerprint that tells the saved list whether its file changed: the
// same bytes give the same print, any changed, added or cut byte another,
// and what is no readable file gives none.
#include "tests/store/store_bytes.h"
#include "saved/store/store_fingerprint.h"

#include <sys/stat.h>

using namespace kesvane;
using namespace store_test;

namespace {

class StoreFingerprintTest : public StoreTest {
protected:
    StoreFingerprint print_of(const std::string& bytes) const {
        write_bytes(path(), bytes);
        const Outcome<StoreFingerprint> print = fingerprint_file(path());
        EXPECT_TRUE(print) << (print ? "" : print.failure().detail);
        return print ? print.value() : StoreFingerprint{};
    }
};

// Larger than one piece of the read, so that pieces are summed in order.
std::string sample_bytes() {
    std::string bytes = store_head(3000, 3001, 136, tracking_fields());
    for (int i = 1; i <= 3000; ++i) {
        bytes += record(i, {"YT" + std::to_string(1000000 + i), "ZTO", ""});
    }
    return bytes;
}

TEST_F(StoreFingerprintTest, EqualBytesGiveEqualPrintsAndAnyChangeAnother) {
    const std::string bytes = sample_bytes();
    ASSERT_GT(bytes.size(), size_t{256} << 10);
    const StoreFingerprint original = print_of(bytes);
    EXPECT_EQ(original.size, bytes.size());
    EXPECT_EQ(print_of(bytes), original);

    std::string last_byte = bytes;
    last_byte.back() = 'x';
    std::string first_byte = bytes;
    first_byte[0] = 'w';
    std::string swapped_halves = bytes.substr(bytes.size() / 2) + bytes.substr(0, bytes.size() / 2);
    const std::string changed[] = {
        last_byte,
        first_byte,
        swapped_halves,
        bytes + record(3001, {"YT1"}),
        bytes.substr(0, bytes.size() - 136),
        std::string(),
    };
    for (const std::string& other : changed) {
        EXPECT_NE(print_of(other), original) << other.size() << " bytes";
    }
}

TEST_F(StoreFingerprintTest, WhatIsNoReadableFileHasNoPrint) {
    const Outcome<StoreFingerprint> missing = fingerprint_file(path("missing.edb"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.failure().kind, FailureKind::open);

    EXPECT_FALSE(fingerprint_file(folder()));

    // A FIFO in the store's place must not hang the check.
    ASSERT_EQ(mkfifo(path("fifo.edb").c_str(), 0600), 0);
    EXPECT_FALSE(fingerprint_file(path("fifo.edb")));
}

} // namespace
