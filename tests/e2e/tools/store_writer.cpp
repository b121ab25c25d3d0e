// Another writer of the store, for the end-to-end tests: it changes
// Danhao.edb through the program's own store engine, as a second copy of
// the program does, while the program under test has the file on screen.
//   store_writer edit PATH N NUMBER COMPANY NOTE   record N (from 1), in place
//   store_writer append PATH NUMBER COMPANY NOTE   one record at the end
//   store_writer list PATH                         one record a line, tab-separated
// Texts are UTF-8 on the command line and in the listing, GBK in the file.
#include "saved/store/record_store.h"
#include "text/gbk_codec.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace kesvane;

namespace {

int fail(const char* step, const Failure& failure) {
    std::fprintf(stderr, "store_writer: %s: %s\n", step, failure.detail.c_str());
    return 1;
}

int usage() {
    std::fprintf(stderr, "usage: store_writer edit PATH N NUMBER COMPANY NOTE | append PATH "
                         "NUMBER COMPANY NOTE | list PATH\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        return usage();
    }
    const std::string command = argv[1];
    RecordStore store;
    if (const Done opened = store.open(argv[2]); !opened) {
        return fail("opening", opened.failure());
    }
    if (command == "list" && argc == 3) {
        const auto records = store.read_all_records();
        if (!records) {
            return fail("reading", records.failure());
        }
        for (const TrackingRecord& record : records.value()) {
            std::printf("%s\t%s\t%s\n", gbk_to_utf8(record.number).c_str(),
                        gbk_to_utf8(record.company).c_str(), gbk_to_utf8(record.note).c_str());
        }
        return 0;
    }
    Done written;
    if (command == "edit" && argc == 7) {
        if (!store.go_to_record(std::atoi(argv[3]))) {
            return fail("finding the record", Failure{FailureKind::refused, "no record", 0});
        }
        written =
            store.modify_record(utf8_to_gbk(argv[4]), utf8_to_gbk(argv[5]), utf8_to_gbk(argv[6]));
    } else if (command == "append" && argc == 6) {
        written = store.append_blank();
        if (written) {
            written = store.modify_record(utf8_to_gbk(argv[3]), utf8_to_gbk(argv[4]),
                                          utf8_to_gbk(argv[5]));
        }
    } else {
        return usage();
    }
    if (!written) {
        return fail(command.c_str(), written.failure());
    }
    store.close();
    return 0;
}
