// A temporary folder per test for the state file and the store beside it,
// and whole-file reads and writes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace follow_test {

class FollowFolder : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string file(const std::string& name) const { return (folder_ / name).string(); }
    // Names in the folder, sorted.
    std::vector<std::string> names() const;

    std::filesystem::path folder_;
};

std::string read_bytes(const std::string& path);
void write_bytes(const std::string& path, const std::string& bytes);

} // namespace follow_test
