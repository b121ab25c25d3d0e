// Feeds arbitrary bytes to the store engine as a store file. A file that
// does not open must be left byte for byte as it was; one that opens is
// walked and read in full, and a copy of it is changed through every write
// operation, after each of which it must open again with the records the
// engine reported.
#include "fuzz/require.h"
#include "saved/store/record_store.h"
#include "saved/store/store_format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace {

using namespace kesvane;
using fuzzing::require;

const std::string& work_folder() {
    // Never destroyed: the exit handler that removes the folder needs it.
    static const std::string& folder = *new std::string([] {
        std::string name = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
        name += "/fuzz_store.XXXXXX";
        if (!mkdtemp(name.data())) {
            std::abort();
        }
        std::atexit([] { std::filesystem::remove_all(work_folder()); });
        return name;
    }());
    return folder;
}

void put_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> field_names(const std::string& bytes) {
    std::vector<std::string> names;
    if (auto layout = store_format::describe(bytes, bytes.size())) {
        for (const auto& field : layout->fields) {
            names.push_back(field.name);
        }
    }
    return names;
}

void walk(RecordStore& store, const std::vector<std::string>& names) {
    const int count = store.count_records();
    store.go_first();
    for (int n = 0; n < count; ++n) {
        for (const auto& name : names) {
            (void)store.read_field(name);
        }
        store.go_next();
    }
    store.go_to_record(0);
    store.go_to_record(count + 1);
    (void)store.read_field("");
}

// Closes and reopens the store; it must come back with `count` records.
void reopen(RecordStore& store, const std::string& path, int count) {
    store.close();
    require(store.open(path).ok(), "the engine left a store it cannot open");
    require(store.count_records() == count, "the record count changed on reopening");
}

void change_copy(RecordStore& store, const std::string& path, const std::string& text,
                 const std::vector<std::string>& names) {
    if (!store.open(path)) {
        return;
    }
    // Whether each change succeeds depends on the file; what is checked is
    // that the store opens whole afterwards, with the count it reports.
    if (store.append_blank()) {
        for (const auto& name : names) {
            static_cast<void>(store.write_field(name, text));
        }
    }
    reopen(store, path, store.count_records());
    store.go_to_record(static_cast<int>(text.size()));
    static_cast<void>(store.modify_record(text, text, text));
    static_cast<void>(store.mark_deleted());
    reopen(store, path, store.count_records());
    store.go_first();
    static_cast<void>(store.mark_deleted());
    static_cast<void>(store.purge_marked());
    reopen(store, path, store.count_records());
    static_cast<void>(store.rewrite({{text, text, text}, {"", text, ""}}));
    reopen(store, path, store.count_records());
    static_cast<void>(store.clear());
    reopen(store, path, 0);
    store.close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = work_folder() + "/Danhao.edb";
    put_file(path, bytes);
    RecordStore store;
    const bool opened = store.open(path).ok();
    const std::vector<std::string> names = field_names(bytes);
    if (opened) {
        walk(store, names);
        store.close();
    }
    require(store.count_records() == 0, "a store stayed current");
    require(file_bytes(path) == bytes, "opening or reading changed the file");
    if (opened) {
        const std::string copy = work_folder() + "/copy.edb";
        put_file(copy, bytes);
        change_copy(store, copy, bytes.substr(size / 2, 120), names);
    }
    return 0;
}
