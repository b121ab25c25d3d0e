// The state file of 10,000 followed numbers, each with its last reply body
// (five events, as a delivered parcel's reply): loading it at start-up, the
// target being small against the program's start of about 100 ms; writing
// it; and the refresh plan over the saved rows.
#include "text/gbk_codec.h"
#include "saved/follow/refresh_plan.h"
#include "saved/follow/state_file.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace kesvane;
namespace fs = std::filesystem;

constexpr int kNumbers = 10'000;
// A fixed now, so every time in the fixture and every load, save and plan call sees the same
// clock.
constexpr FollowTime kNow = 1'700'000'000;

const std::string& folder() {
    // Never destroyed: the exit handler that removes the folder needs it.
    static const std::string& name = *new std::string([] {
        // mkdtemp replaces the XXXXXX in place, giving a fresh folder for each run; the cleanup is
        // registered on the first call, after the folder exists.
        std::string pattern = (fs::temp_directory_path() / "bench_follow.XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::abort();
        }
        std::atexit([] { fs::remove_all(folder()); });
        return pattern;
    }());
    return name;
}

std::string reply_body(const std::string& number) {
    return R"({"message":"ok","nu":")" + number +
           R"(","ischeck":"1","condition":"F00","com":"yuantong","status":"200","state":"3","data":[)"
           R"({"time":"2012-03-18 10:20:31","ftime":"2012-03-18 10:20:31","context":"【上海市】已签收，签收人：本人，感谢使用圆通速递，期待再次为您服务","location":""},)"
           R"({"time":"2012-03-18 08:05:12","ftime":"2012-03-18 08:05:12","context":"【上海市】上海浦东新区分部 派件员：王师傅 正在为您派件","location":""},)"
           R"({"time":"2012-03-17 22:41:09","ftime":"2012-03-17 22:41:09","context":"【上海市】快件已到达 上海转运中心","location":""},)"
           R"({"time":"2012-03-16 21:15:44","ftime":"2012-03-16 21:15:44","context":"【深圳市】快件已从 深圳转运中心 发出，下一站 上海转运中心","location":""},)"
           R"({"time":"2012-03-16 18:30:02","ftime":"2012-03-16 18:30:02","context":"【深圳市】圆通速递 深圳宝安分部 已揽收","location":""}]})";
}

struct Fixture {
    std::vector<TrackingRecord> rows;
    FollowBook book;
    std::string path;
};

// Builds 10,000 rows and their follow entries and writes them with save_state_file; the bare
// file's name gets a prefix so both files can sit in one folder.
Fixture make_fixture(bool with_bodies) {
    {
        Fixture f;
        f.path = folder() + (with_bodies ? "/" : "/bare-") + kStateFileName;
        for (int i = 0; i < kNumbers; ++i) {
            // Stepping by 7919 keeps every number distinct; odd i are 圆通 with key yuantong, even i
            // are 中通 with zhongtong.
            const std::string number = "YT" + std::to_string(8800000000LL + i * 7919LL);
            f.rows.push_back({number, gbk(i % 2 ? "圆通" : "中通"), gbk("备注")});
            FollowEntry& entry = f.book.entries[{number, i % 2 ? "yuantong" : "zhongtong"}];
            // Every third entry, starting at i = 0, has state 3 and the rest have 0; the checked
            // and fetched times step back one second per index.
            entry.service_state = i % 3 ? "0" : "3";
            entry.latest_time = "2012-03-18 10:20:31";
            entry.latest_text =
                "【上海市】已签收，签收人：本人，感谢使用圆通速递，期待再次为您服务";
            entry.checked_at = kNow - i;
            entry.reply_body = with_bodies ? reply_body(number) : std::string();
            entry.fetched_at = kNow - i;
            // Ten asks an hour apart, the oldest at kNow - 36000 and the newest at kNow - 3600.
            for (int k = 0; k < 10; ++k) {
                entry.asks.push_back(kNow - 3600 * (10 - k));
            }
        }
        // The save gets a copy, so f.book stays as built whatever the save does with its argument.
        FollowBook copy = f.book;
        if (!save_state_file(f.path, copy, f.rows, kNow)) {
            std::abort();
        }
        std::printf("state file: %d numbers, %s reply bodies, %.1f MB\n", kNumbers,
                    with_bodies ? "with" : "without",
                    static_cast<double>(fs::file_size(f.path)) / 1e6);
        return f;
    }
}

// Arg 1: every entry with its last reply body; 0: without (the states only).
const Fixture& fixture(bool with_bodies = true) {
    // Both statics are initialised on the first call whatever its argument, the full one first, so
    // the first benchmark's setup builds and prints both files.
    static const Fixture full = make_fixture(true);
    static const Fixture bare = make_fixture(false);
    return with_bodies ? full : bare;
}

void BM_LoadStateFile(benchmark::State& state) {
    const Fixture& f = fixture(state.range(0) != 0);
    for (auto _ : state) {
        auto loaded = load_state_file(f.path, kNow);
        // Each pass checks that all 10,000 entries came back, so a broken load is reported instead
        // of being timed as fast.
        if (!loaded || loaded.value().book.entries.size() != kNumbers) {
            state.SkipWithError("the file did not load");
            break;
        }
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadStateFile)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_SaveStateFile(benchmark::State& state) {
    const Fixture& f = fixture();
    FollowBook book = f.book;
    for (auto _ : state) {
        // Rewrites the full file in place on each pass with the same book.
        if (!save_state_file(f.path, book, f.rows, kNow)) {
            state.SkipWithError("the file was not written");
            break;
        }
    }
}
BENCHMARK(BM_SaveStateFile)->Unit(benchmark::kMillisecond);

void BM_PlanRefresh(benchmark::State& state) {
    const Fixture& f = fixture();
    for (auto _ : state) {
        // Plans an hour after kNow, which is one hour past the newest ask.
        benchmark::DoNotOptimize(plan_refresh(f.rows, f.book, kNow + 3600));
    }
}
BENCHMARK(BM_PlanRefresh)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::printf("target: loading 10,000 numbers small against the program's start (~100 ms)\n");
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
