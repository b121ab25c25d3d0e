/*
 * Stands in for the signed poll query API. poll_reply checks that the form fields are present,
 * then the MD5 signature for the one test account, the JSON param, the courier and, for
 * phone-guarded parcels, the phone. The number then picks a canned answer: sample histories, a
 * STEP parcel that moves on through PollSteps, chosen states or failure codes, hostile contexts,
 * or a non-JSON 502. PollSteps is the only state kept between calls, and it has its own mutex.
 */
#include "tools/standin/poll_api.h"

#include "tools/standin/html_text.h"
#include "tools/standin/kuaidi100_api.h"
#include "tools/standin/sample_history.h"

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <map>

namespace kesvane::standin {

namespace {

using nlohmann::json;

constexpr const char* kJson = "application/json;charset=UTF-8";

// Codes without an entry get "未知错误" from failure, so a FAIL number may name any code.
const std::map<std::string, std::string>& failure_messages() {
    static const std::map<std::string, std::string> messages = {
        {"400", "提交的数据不完整，或者数据格式有误"},
        {"500", "查询无结果，请隔段时间再查"},
        {"501", "服务器错误"},
        {"502", "服务器繁忙"},
        {"503", "验证签名失败"},
        {"601", "POLL:KEY已过期或账户余额不足"},
    };
    return messages;
}

std::string dump(const json& value) {
    // Compact output with UTF-8 kept as is; the replace handler puts U+FFFD in place of invalid
    // UTF-8 rather than throwing, so a malformed string cannot abort a reply.
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

Reply failure(const std::string& code) {
    const auto it = failure_messages().find(code);
    const json body = {{"result", false},
                       {"returnCode", code},
                       {"message", it != failure_messages().end() ? it->second : "未知错误"}};
    return {200, kJson, dump(body), {}};
}

Reply failure(const std::string& code, const std::string& message) {
    const json body = {{"result", false}, {"returnCode", code}, {"message", message}};
    return {200, kJson, dump(body), {}};
}

Reply history(const std::string& com, const std::string& number, const std::string& state,
              const std::vector<TrackEvent>& events) {
    json data = json::array();
    for (const auto& event : events) {
        data.push_back({{"time", event.time},
                        {"ftime", event.time},
                        {"context", event.text},
                        {"location", ""}});
    }
    // ischeck is "1" only for state "3"; condition and status are the same in every history.
    const json body = {{"message", "ok"},    {"nu", number}, {"ischeck", state == "3" ? "1" : "0"},
                       {"condition", "F00"}, {"com", com},   {"status", "200"},
                       {"state", state},     {"data", data}};
    return {200, kJson, dump(body), {}};
}

// Contexts that try to be markup or script, and characters GBK cannot hold
// (Hangul, an emoji), a zero character, quotes.
std::vector<TrackEvent> hostile_history() {
    // The length of 7 keeps the zero byte: two three-byte UTF-8 characters with it in between,
    // which a plain literal would cut at the zero.
    return {
        {"2012-03-18 <i>10:20:31</i>", "<script>alert(\"x\")</script>派件中"},
        {"2012-03-17 22:41:09",
         "<b>加粗</b> & <a href=\"http://evil.test/\">链接</a> &amp; 'single'"},
        {"2012-03-17 08:00:00", "한국 📦 已到达"},
        {"2012-03-16 18:30:02", std::string("前\0后", 7)},
    };
}

// The twenty couriers of the plain API, and 顺丰, which the signed API
// answers for as well.
const ApiCourier* find_courier(std::string_view code) {
    // Static, so the returned pointer stays valid after the call; 顺丰 is tried before the shared
    // list.
    static const ApiCourier shunfeng{"shunfeng", "顺丰速运", "SF"};
    if (equal_ignoring_ascii_case(code, shunfeng.code)) {
        return &shunfeng;
    }
    for (const auto& courier : api_couriers()) {
        if (equal_ignoring_ascii_case(courier.code, code)) {
            return &courier;
        }
    }
    return nullptr;
}

bool needs_phone(const ApiCourier& courier, std::string_view number) {
    // Every shunfeng number needs the phone; under zhongtong only the one sample number does.
    return courier.code == "shunfeng" || (courier.code == "zhongtong" &&
                                          equal_ignoring_ascii_case(number, kZtoPhoneSampleNumber));
}

// The service takes a whole phone number or its last four digits.
bool phone_matches(const json& param) {
    // A missing phone, or one that is not a JSON string, refuses the query.
    const auto phone = param.find("phone");
    if (phone == param.end() || !phone->is_string()) {
        return false;
    }
    const std::string text = phone->get<std::string>();
    const std::string tail = kPhoneSampleTail;
    // Matches as a suffix: "6789" and an eleven-digit number ending in 6789 both pass, while "678"
    // is too short.
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// The parcel of a "STEP..." number after `answered` earlier answers: the
// delivered history cut back to where it stood.
Reply step_history(const std::string& com, const std::string& number, const ApiCourier& courier,
                   int answered) {
    // At least two events are needed here. answered 0 drops the first two events with state 0,
    // answered 1 drops one with state 5, and 2 or more returns the whole history with state 3.
    std::vector<TrackEvent> events = delivered_history(courier.name);
    if (answered == 0) {
        events.erase(events.begin(), events.begin() + 2);
        return history(com, number, "0", events);
    }
    if (answered == 1) {
        events.erase(events.begin());
        return history(com, number, "5", events);
    }
    return history(com, number, "3", events);
}

} // namespace

std::string poll_signature(std::string_view param, std::string_view key,
                           std::string_view customer) {
    // The order param, key, customer matters; the expired account reuses this function with its
    // own key.
    const std::string text = std::string(param) + std::string(key) + std::string(customer);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // A failed digest yields an empty signature, which never matches, because poll_reply rejects
    // an empty sign before comparing.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1) {
        return {};
    }
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string sign;
    for (unsigned int i = 0; i < length; ++i) {
        // High nibble first, in upper case, so a 16-byte MD5 gives 32 characters.
        sign += hex[digest[i] >> 4];
        sign += hex[digest[i] & 0x0F];
    }
    return sign;
}

std::string poll_param_number(std::string_view param) {
    // Exceptions are off, so bad text gives a discarded value, which is not an object and leads to
    // the empty result.
    const json parsed = json::parse(param.begin(), param.end(), nullptr, false);
    if (!parsed.is_object()) {
        return {};
    }
    const auto num = parsed.find("num");
    return num != parsed.end() && num->is_string() ? num->get<std::string>() : std::string();
}

int PollSteps::next(const std::string& number) {
    std::lock_guard lock(mutex_);
    // operator[] inserts 0 for an unseen number, and the post-increment returns the old count: 0,
    // 1, 2 and on. Each number counts separately, and counts never reset.
    return counts_[number]++;
}

Reply poll_reply(const PollForm& form, PollSteps* steps) {
    // Missing fields get 400 before any signature work.
    if (form.customer.empty() || form.sign.empty() || form.param.empty()) {
        return failure("400");
    }
    // The sign must match exactly, so lower-case hex fails with 503 even when the digest is right.
    if (form.customer != kPollTestCustomer ||
        form.sign != poll_signature(form.param, kPollTestKey, form.customer)) {
        return failure("503");
    }
    const json param = json::parse(form.param, nullptr, false);
    if (!param.is_object() || !param.contains("com") || !param["com"].is_string() ||
        !param.contains("num") || !param["num"].is_string()) {
        return failure("400");
    }
    const std::string com = param["com"].get<std::string>();
    const std::string number = param["num"].get<std::string>();
    const ApiCourier* courier = find_courier(com);
    if (courier == nullptr) {
        return failure("400", "找不到对应公司");
    }
    // An empty num is checked only after the courier, so an unknown com is reported first.
    if (number.empty()) {
        return failure("400");
    }
    // The phone check precedes all number matching, so a shunfeng query without the phone gets 408
    // even for the delivered sample.
    if (needs_phone(*courier, number) && !phone_matches(param)) {
        return failure(kPhoneRefusedCode, kPhoneRefusedMessage);
    }
    // Matched under any courier; only under zhongtong must the phone come first.
    if (equal_ignoring_ascii_case(number, kZtoPhoneSampleNumber)) {
        return history(com, number, "0", in_transit_history(courier->name));
    }
    if (starts_with_ignoring_ascii_case(number, "STEP")) {
        // Without steps every call counts as the first answer, state 0.
        return step_history(com, number, *courier, steps != nullptr ? steps->next(number) : 0);
    }
    // Exact and case-sensitive, unlike the other sample checks.
    if (number == kDeliveredSampleNumber) {
        return history(com, number, "3", delivered_history(courier->name));
    }
    if (equal_ignoring_ascii_case(number, in_transit_sample_number(*courier)) ||
        slow_seconds(number)) {
        return history(com, number, "0", in_transit_history(courier->name));
    }
    if (starts_with_ignoring_ascii_case(number, "STATE")) {
        // The state is whatever follows "STATE", unchecked: "STATE5" answers state "5", and bare
        // "state" answers "" with ischeck "0".
        return history(com, number, number.substr(5), in_transit_history(courier->name));
    }
    if (starts_with_ignoring_ascii_case(number, "FAIL")) {
        // "FAIL601" answers the 601 message; bare "FAIL" gives an empty code, answered as unknown.
        return failure(number.substr(4));
    }
    // Exact match, unlike the plain API's "HOSTILE" prefix.
    if (equal_ignoring_ascii_case(number, "HOSTILE")) {
        return history(com, number, "5", hostile_history());
    }
    if (equal_ignoring_ascii_case(number, "NOTJSON")) {
        // The only answer that is neither JSON nor status 200.
        return {502,
                "text/html",
                "<html><head><title>502 Bad Gateway</title></head><body>"
                "<center><h1>502 Bad Gateway</h1></center></body></html>",
                {}};
    }
    // Every other number, including ones that only look like samples, gets "no result".
    return failure("500");
}

} // namespace kesvane::standin
