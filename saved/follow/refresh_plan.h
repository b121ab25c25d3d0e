// Which saved numbers a refresh asks now, in which order, and why the
// others wait.
#pragma once

#include "saved/follow/ask_limits.h"
#include "saved/follow/follow_book.h"
#include "saved/store/record_store.h"

#include <string>
#include <vector>

namespace kesvane {

struct PlannedAsk {
    FollowKey key;
    std::string gbk_number; // as stored, for poll_form_body
    std::string phone_tail; // empty when none is set
    std::vector<int> rows;  // the list rows (from 0) showing this number
};

struct PlannedSkip {
    int row = 0; // from 0
    SkipReason reason = SkipReason::none;
};

struct RefreshPlan {
    std::vector<PlannedAsk> asks;
    // One per row not asked, in row order.
    std::vector<PlannedSkip> skips;
    SkipCounts counts;
};

// The plan for the saved `rows` (in list order) at `now`. Rows with the
// same number and courier are asked once. Numbers never asked come first,
// then the longest unasked; ties keep the list order, so that with a
// limit on asks per refresh every number gets its turn.
RefreshPlan plan_refresh(const std::vector<TrackingRecord>& rows, const FollowBook& book,
                         FollowTime now);

} // namespace kesvane
