// A child process writes the state file in a loop and is killed at a random
// moment, again and again; the file must always load as the book of before
// or after the write under way, never set aside and never half. The seed is
// printed so that a failing run can be replayed (FOLLOW_KILL_SEED).
#include "tests/follow/follow_folder.h"
#include "text/gbk_codec.h"
#include "saved/follow/state_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kesvane {
namespace {

constexpr FollowTime kNow = 1'700'000'000;

std::vector<TrackingRecord> rows(int count) {
    std::vector<TrackingRecord> result;
    for (int i = 0; i < count; ++i) {
        result.push_back({"YT" + std::to_string(1000000 + i), gbk("圆通"), ""});
    }
    return result;
}

FollowBook book_of(const std::vector<TrackingRecord>& saved, const std::string& state) {
    FollowBook book;
    for (const TrackingRecord& row : saved) {
        FollowEntry& entry = book.entries[{row.number, "yuantong"}];
        entry.service_state = state;
        entry.latest_text = "【上海市】快件已到达 上海转运中心 " + row.number;
        entry.reply_body = std::string(600, state[0]);
        entry.fetched_at = kNow;
        entry.asks = {kNow - 100, kNow};
    }
    return book;
}

class FollowKill : public follow_test::FollowFolder {};

TEST_F(FollowKill, AKilledWriteLeavesTheOldOrTheNewBook) {
    unsigned seed = std::random_device{}();
    if (const char* given = std::getenv("FOLLOW_KILL_SEED")) {
        seed = static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    }
    std::cout << "seed " << seed << " (FOLLOW_KILL_SEED replays it)\n";
    std::mt19937 random(seed);

    const std::string path = file(kStateFileName);
    const auto saved = rows(2000);
    const FollowBook old_book = book_of(saved, "0");
    const FollowBook new_book = book_of(saved, "5");
    FollowBook scratch = old_book;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(save_state_file(path, scratch, saved, kNow));
    const auto one_write = std::chrono::steady_clock::now() - start;
    // A loaded machine writes slower than the measured write: while one of
    // the books has not been seen, the kills are spread over a longer time.
    long longest_wait =
        std::chrono::duration_cast<std::chrono::microseconds>(one_write * 3).count() + 100;

    int seen_old = 0;
    int seen_new = 0;
    for (int round = 0; round < 100 || ((seen_old == 0 || seen_new == 0) && round < 1000);
         ++round) {
        if (round % 20 == 19 && (seen_old == 0 || seen_new == 0)) {
            longest_wait *= 2;
        }
        std::uniform_int_distribution<long> moment(0, longest_wait);
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            const char byte = 1;
            if (write(ready[1], &byte, 1) != 1) {
                _exit(1);
            }
            for (bool next_is_new = true;; next_is_new = !next_is_new) {
                FollowBook book = next_is_new ? new_book : old_book;
                // Killed at any moment: what the write returns is never seen.
                static_cast<void>(save_state_file(path, book, saved, kNow));
            }
        }
        close(ready[1]);
        char byte = 0;
        ASSERT_EQ(read(ready[0], &byte, 1), 1);
        close(ready[0]);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));

        auto loaded = load_state_file(path, kNow);
        ASSERT_TRUE(loaded) << "round " << round << ": " << loaded.failure().detail;
        ASSERT_EQ(loaded.value().set_aside_as, "") << "round " << round;
        if (loaded.value().book == old_book) {
            ++seen_old;
        } else if (loaded.value().book == new_book) {
            ++seen_new;
        } else {
            FAIL() << "round " << round << ": " << loaded.value().book.entries.size()
                   << " entries of neither book";
        }
    }
    EXPECT_GT(seen_old, 0);
    EXPECT_GT(seen_new, 0) << "no write finished before a kill";
    // The temporaries of killed writers are cleared by the next write.
    FollowBook last = old_book;
    ASSERT_TRUE(save_state_file(path, last, saved, kNow));
    EXPECT_EQ(names(), (std::vector<std::string>{kStateFileName}));
}

} // namespace
} // namespace kesvane
