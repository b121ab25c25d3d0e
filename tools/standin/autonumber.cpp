// The candidates mix the list's own codes with codes the check list does not
// have ("jd") and other codes of a listed courier ("debangkuaidi"), so that
// tests see each kind of mapping.
#include "tools/standin/autonumber.h"

#include "tools/standin/html_text.h"
#include "tools/standin/poll_api.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace kesvane::standin {

namespace {

using nlohmann::json;

constexpr const char* kJson = "application/json;charset=UTF-8";
// Ten minutes, the wait for any number that starts with kAutonumberStallNumber.
constexpr int kStallSeconds = 600;

struct Candidate {
    const char* com_code;
    const char* name;
};

// A sample number and the couriers it is answered with, in answer order.
struct Sample {
    const char* number;
    std::vector<Candidate> candidates;
};

const std::vector<Sample>& samples() {
    static const std::vector<Sample> table = {
        {"SF1234567890123", {{"shunfeng", "顺丰速运"}}},
        {"EA123456785CN", {{"ems", "EMS"}, {"youzhengguonei", "邮政包裹/平邮"}}},
        {"DPK301234567890", {{"debangkuaidi", "德邦快递"}, {"debangwuliu", "德邦物流"}}},
        {"3101234567890", {{"yunda", "韵达快递"}, {"jd", "京东物流"}}},
        {"70123456789012",
         {{"huitongkuaidi", "百世快递"}, {"zhongtong", "中通快递"}, {"yuantong", "圆通速递"}}},
        {"JDVA00123456789", {{"jd", "京东物流"}}},
    };
    return table;
}

// Invalid UTF-8 in the body is replaced when dumped instead of throwing.
Reply json_reply(const json& body) {
    return {200, kJson, body.dump(-1, ' ', false, json::error_handler_t::replace), {}};
}

// Error objects carry returnCode as a string and result false, still with status 200.
Reply error_reply(int code, const char* message) {
    return json_reply(
        {{"returnCode", std::to_string(code)}, {"message", message}, {"result", false}});
}

} // namespace

// The prefix comparison ignores case, so "stall1" waits as well.
int autonumber_wait_seconds(std::string_view number) {
    const std::string_view stall = kAutonumberStallNumber;
    const bool stalls = number.size() >= stall.size() &&
                        equal_ignoring_ascii_case(number.substr(0, stall.size()), stall);
    return stalls ? kStallSeconds : 0;
}

// The checks run in a fixed order, so an empty key gives 701 whatever the number is, and a wrong
// key gives 601 before the number is looked at. With the test key, the AUTOnnn numbers force each
// code.
Reply autonumber_reply(std::string_view number, std::string_view key) {
    if (key.empty() || equal_ignoring_ascii_case(number, "AUTO701")) {
        return error_reply(701, "key不能为空");
    }
    if (key != kPollTestKey || equal_ignoring_ascii_case(number, "AUTO601")) {
        return error_reply(601, "该key未开通智能单号识别服务");
    }
    if (number.empty() || equal_ignoring_ascii_case(number, "AUTO201")) {
        return error_reply(201, "快递单号不合法");
    }
    if (equal_ignoring_ascii_case(number, "NOTJSON")) {
        return {200, kUtf8Html, "<html><body><h1>系统维护中</h1></body></html>", {}};
    }
    // Every candidate of a matching sample is listed, with lengthPre set to the query's length.
    // E.g. "ea123456785cn" gives ems, then youzhengguonei, both with lengthPre 13. An unknown
    // number gives an empty array with status 200.
    json candidates = json::array();
    for (const Sample& sample : samples()) {
        if (equal_ignoring_ascii_case(number, sample.number)) {
            for (const Candidate& candidate : sample.candidates) {
                candidates.push_back({{"lengthPre", static_cast<int>(number.size())},
                                      {"comCode", candidate.com_code},
                                      {"name", candidate.name}});
            }
        }
    }
    return json_reply(candidates);
}

} // namespace kesvane::standin
