// The refresh plan: keys of the saved rows, the limits, the order.
#include "saved/follow/refresh_plan.h"

#include "saved/follow/follow_couriers.h"

#include <algorithm>
#include <map>

namespace kesvane {

RefreshPlan plan_refresh(const std::vector<TrackingRecord>& rows, const FollowBook& book,
                         FollowTime now) {
    RefreshPlan plan;
    // Where each key's ask sits in plan.asks, for rows that repeat a key.
    std::map<FollowKey, size_t> planned;
    std::vector<FollowTime> last_asked;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        auto key = follow_key(rows[i]);
        if (!key) {
            plan.skips.push_back({row, SkipReason::not_followed});
            continue;
        }
        // A row that repeats a skipped key meets the same verdict below.
        if (const auto it = planned.find(*key); it != planned.end()) {
            plan.asks[it->second].rows.push_back(row);
            continue;
        }
        const auto found = book.entries.find(*key);
        const FollowEntry* entry = found == book.entries.end() ? nullptr : &found->second;
        const SkipReason reason = ask_verdict(entry, now);
        if (reason != SkipReason::none) {
            plan.skips.push_back({row, reason});
            continue;
        }
        planned.emplace(*key, plan.asks.size());
        last_asked.push_back(entry == nullptr || entry->asks.empty() ? 0 : entry->asks.back());
        plan.asks.push_back(
            {std::move(*key), rows[i].number, entry ? entry->phone_tail : std::string(), {row}});
    }
    std::vector<size_t> order(plan.asks.size());
    for (size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return last_asked[a] < last_asked[b]; });
    std::vector<PlannedAsk> sorted;
    sorted.reserve(order.size());
    for (const size_t i : order) {
        sorted.push_back(std::move(plan.asks[i]));
    }
    plan.asks = std::move(sorted);
    for (const PlannedSkip& skip : plan.skips) {
        plan.counts.add(skip.reason);
    }
    return plan;
}

} // namespace kesvane
