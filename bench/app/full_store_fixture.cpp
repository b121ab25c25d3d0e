/*
 * Writes the large fixture for the full start-up benchmark: a record store of tracking rows and a
 * state file with one follow entry per row. Each entry carries the same three-event reply under
 * its own number, and all entries are stamped with a single shared time.
 */
#include "bench/app/full_store_fixture.h"

#include "saved/follow/follow_book.h"
#include "saved/follow/state_file.h"
#include "saved/store/record_store.h"
#include "saved/store/store_location.h"
#include "text/gbk_codec.h"

#include <vector>

namespace kesvane::bench {

namespace {

std::string reply_body(const std::string& number) {
    return R"({"message":"ok","nu":")" + number +
           R"(","ischeck":"1","condition":"F00","com":"yuantong","status":"200","state":"3","data":[)"
           R"({"time":"2012-03-18 10:20:31","ftime":"2012-03-18 10:20:31","context":"【上海市】已签收，签收人：本人，感谢使用圆通速递，期待再次为您服务","location":""},)"
           R"({"time":"2012-03-18 08:05:12","ftime":"2012-03-18 08:05:12","context":"【上海市】上海浦东新区分部 派件员：王师傅 正在为您派件","location":""},)"
           R"({"time":"2012-03-16 18:30:02","ftime":"2012-03-16 18:30:02","context":"【深圳市】圆通速递 深圳宝安分部 已揽收","location":""}]})";
}

} // namespace

bool write_full_store(const std::string& run_dir) {
    set_run_directory(run_dir);
    // One time stamps every entry, so all of them count as asked at the same moment.
    const FollowTime now = system_follow_time();
    std::vector<TrackingRecord> rows;
    FollowBook book;
    for (int i = 0; i < kFullStoreNumbers; ++i) {
        // Numbers are 7919 apart and so never repeat: i=0 gives YT8800000000 and i=1 gives
        // YT8800007919.
        const std::string number = "YT" + std::to_string(8800000000LL + i * 7919LL);
        // Rows where i is a multiple of 3 (0, 3, 6, ...) get no note; all the others share one
        // note.
        rows.push_back({number, gbk("圆通"), i % 3 ? gbk("给家里寄的冬衣") : std::string()});
        FollowEntry& entry = book.entries[{number, "yuantong"}];
        // Every stage the list draws a picture for, asked just now so that
        // the start-up refresh leaves them be.
        entry.service_state = std::to_string(i % 9);
        entry.latest_time = "2012-03-18 10:20:31";
        entry.latest_text = "【上海市】已签收，签收人：本人，感谢使用圆通速递，期待再次为您服务";
        entry.checked_at = now;
        entry.reply_body = reply_body(number);
        entry.fetched_at = now;
        entry.asks.push_back(now);
    }
    const std::string store = store_path();
    RecordStore file;
    // The store is created if missing, then opened, then rewritten with every row; the steps stop
    // at the first failure.
    if (!create_store_if_missing(store) || !file.open(store) || !file.rewrite(rows)) {
        return false;
    }
    file.close();
    // The state file is written after the store is closed, from the same rows and time.
    return static_cast<bool>(save_state_file(state_file_path(), book, rows, now));
}

} // namespace kesvane::bench
