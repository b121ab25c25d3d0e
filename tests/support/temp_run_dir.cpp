/*
 * Creates a unique folder under the system temp path, points TEMP at its temp subfolder and makes
 * it the program's run directory. Destruction removes the whole tree. The path helpers name the
 * store and report files inside it.
 */
#include "tests/support/temp_run_dir.h"

#include "saved/store/store_location.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace kesvane::testing {

TempRunDir::TempRunDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kesvane-test-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the pattern must be a writable buffer.
    root_ = ::mkdtemp(pattern.data());
    std::filesystem::create_directories(root_ / "temp");
    env_.set("TEMP", (root_ / "temp").string());
    set_run_directory(root_.string());
}

TempRunDir::~TempRunDir() {
    std::error_code ignored;
    // Errors go into `ignored`, so a file left behind does not throw from the destructor.
    std::filesystem::remove_all(root_, ignored);
}

std::string TempRunDir::store_file() const {
    return (root_ / "Danhao.edb").string();
}

std::string TempRunDir::report_file() const {
    return (root_ / "temp" / "temp.htm").string();
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace kesvane::testing
