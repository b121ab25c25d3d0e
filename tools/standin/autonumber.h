// kuaidi100's number recognition, "GET /autonumber/auto?num=<number>&key=<key>",
// answering a JSON array of candidate couriers or an error object. Sample
// numbers give candidates, chosen numbers each error code, one a page that
// is no JSON and one a stall (see README.md).
#pragma once

#include "tools/standin/reply.h"

#include <string_view>

namespace kesvane::standin {

// Waits ten minutes before answering (stopping the stand-in ends the wait).
// Any number that starts with it stalls the same way, so that a program
// asking only from six characters on can be made to wait ("STALL1").
inline constexpr const char* kAutonumberStallNumber = "STALL";

// Seconds to wait before answering `number`; 0 for all but the stall.
int autonumber_wait_seconds(std::string_view number);

// The answer for a number and key (both already decoded from the query).
// The key accepted is the test account's (kPollTestKey).
Reply autonumber_reply(std::string_view number, std::string_view key);

} // namespace kesvane::standin
