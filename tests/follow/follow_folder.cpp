// The follow tests' temporary folder.
#include "tests/follow/follow_folder.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace follow_test {

void FollowFolder::SetUp() {
    std::string pattern = (std::filesystem::temp_directory_path() / "follow_test.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
}

void FollowFolder::TearDown() {
    std::filesystem::remove_all(folder_);
}

std::vector<std::string> FollowFolder::names() const {
    std::vector<std::string> result;
    for (const auto& item : std::filesystem::directory_iterator(folder_)) {
        result.push_back(item.path().filename().string());
    }
    std::sort(result.begin(), result.end());
    return result;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

} // namespace follow_test
