/*
 * Performs one HTTP request through libcurl and follows its redirects itself, one hop at a time.
 * For each hop, run_hop builds a fresh easy handle with its options and header list and drives it
 * through a multi handle in short polls. Meanwhile the callbacks fill a HopState with headers,
 * body and progress times. Between hops, perform_curl_exchange changes the method for 301, 302 and
 * 303 and refuses a redirect that would carry a secret somewhere it may not go. One deadline
 * covers all hops, while the stall timeout applies within each hop once it has connected.
 */
#include "net/curl/curl_exchange.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string_view>

#include "net/curl/curl_session.h"
#include "net/reply_headers.h"
#include "net/secret_address.h"
#include "text/gbk_text.h"

namespace kesvane {

namespace {

using Clock = std::chrono::steady_clock;

// Allows up to ten followed redirects, so at most eleven requests. A redirect reply to the
// eleventh request ends with CURLE_TOO_MANY_REDIRECTS.
constexpr int max_redirects = 10;
// How often a waiting transfer looks at the cancel flag and the stall clock;
// short enough for a cancelled call to return well within 200 ms.
constexpr std::chrono::milliseconds poll_interval{20};

struct MultiCloser {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
using MultiHandle = std::unique_ptr<CURLM, MultiCloser>;

struct ListCloser {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using HeaderList = std::unique_ptr<curl_slist, ListCloser>;

// What the callbacks of one hop collect.
struct HopState {
    // Copied from control.max_body_bytes for each hop; on_body never lets body grow past it.
    std::size_t body_limit = 0;
    std::string body;
    bool over_limit = false;
    ReplyHeaderBlock headers;
    // Stays false until on_connected runs, so the stall check cannot fire while a connection is
    // still being set up; CURLOPT_CONNECTTIMEOUT_MS covers that phase.
    bool connected = false;
    // Updated by every callback and by upload progress; run_hop measures stalls from it.
    Clock::time_point last_progress;
};

// One request of a possibly redirected exchange.
struct Hop {
    std::string url;
    std::string method;
    bool post = false;
};

struct HopResult {
    ExchangeOutcome outcome = ExchangeOutcome::failed;
    long status = 0;
    std::string location;
    Failure failure{FailureKind::exchange, {}, 0};
};

Failure curl_failure(CURLcode code, const char* details) {
    std::string text = curl_easy_strerror(code);
    if (details != nullptr && details[0] != '\0') {
        text += std::string(": ") + details;
    }
    return {FailureKind::exchange, std::move(text), static_cast<int>(code)};
}

// When the block refuses a header line, the callback returns 0, which libcurl treats as an error
// that ends the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto* hop = static_cast<HopState*>(user);
    const std::size_t length = size * count;
    hop->last_progress = Clock::now();
    return hop->headers.add_line(std::string_view(data, length)) ? length : 0;
}

// Keeps as much as fits, then stops. With a limit of 100, 90 bytes held and a 30-byte chunk, room
// is 10: those 10 bytes are appended and over_limit is set. Because body never exceeds body_limit,
// room cannot wrap around.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* hop = static_cast<HopState*>(user);
    const std::size_t length = size * count;
    hop->last_progress = Clock::now();
    const std::size_t room = hop->body_limit - hop->body.size();
    if (length > room) {
        hop->body.append(data, room);
        hop->over_limit = true;
        return 0; // ends the transfer
    }
    hop->body.append(data, length);
    return length;
}

// libcurl calls this once the connection is made and before the request goes out; from then on the
// stall clock applies.
int on_connected(void* user, char*, char*, int, int) {
    auto* hop = static_cast<HopState*>(user);
    hop->connected = true;
    hop->last_progress = Clock::now();
    return CURL_PREREQFUNC_OK;
}

std::string proxy_address(const std::string& proxy) {
    if (starts_with_text(proxy, "http://")) {
        return proxy;
    }
    return "http://" + proxy;
}

// Lines marked with_body_only go out only on a POST hop, so they are dropped after a redirect
// turns a post into a GET. A failed curl_slist_append returns null and leaves the list unchanged,
// so only that line is lost.
HeaderList build_header_list(const HttpRequest& request, bool post) {
    curl_slist* list = nullptr;
    auto add = [&list](const std::string& line) {
        if (curl_slist* grown = curl_slist_append(list, line.c_str())) {
            list = grown;
        }
    };
    for (const HeaderLine& line : request.header_lines) {
        if (post || !line.with_body_only) {
            add(line.text);
        }
    }
    // Lines libcurl would otherwise add of its own accord. A line of the same
    // name given above still goes out; these only silence libcurl's defaults.
    for (const char* name :
         {"Accept:", "Expect:", "Proxy-Connection:", "Content-Type:", "Content-Length:"}) {
        add(name);
    }
    return HeaderList(list);
}

// Allows only http and https, and keeps libcurl from following redirects so that
// perform_curl_exchange can check each target and change the method. NOSIGNAL keeps libcurl from
// using signals, which threaded use requires. PATH_AS_IS sends "/../" and "/./" in the path
// unchanged.
void set_options(CURL* easy, const HttpRequest& request, const Hop& hop,
                 const RequestControl& control, curl_slist* headers, HopState& state) {
    curl_easy_setopt(easy, CURLOPT_URL, hop.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // Lets a cancelled call return without waiting for a name lookup to end.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // A zero connect timeout would mean libcurl's default, so values below 1 ms are raised to 1
    // ms.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max<long long>(1, control.connect_timeout.count())));
    if (request.proxy) {
        const std::string proxy = proxy_address(*request.proxy);
        curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
        curl_easy_setopt(easy, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
        // The empty no-proxy list sends every host through the proxy, even if the environment
        // names hosts to bypass.
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");
    } else {
        // The empty name also overrides any proxy named in the environment.
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    }
    if (!request.user_agent.empty()) {
        curl_easy_setopt(easy, CURLOPT_USERAGENT, request.user_agent.c_str());
    }
    if (hop.post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Setting the size sends the body whole even if it contains zero bytes. libcurl does not
        // copy POSTFIELDS, so request.body must stay unchanged while the hop runs.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.c_str());
        if (hop.method != "POST") {
            // A body-carrying method other than POST keeps POST's body handling but sends its own
            // method name.
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, hop.method.c_str());
        }
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &state);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, on_connected);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &state);
}

bool cancelled(const RequestControl& control) {
    return control.cancel != nullptr && control.cancel->load();
}

// Drives the transfer through the multi interface so that the cancel flag and
// the stall clock are looked at every poll_interval, not only when libcurl
// calls back.
HopResult run_hop(const HttpRequest& request, const Hop& hop, const RequestControl& control,
                  Clock::time_point deadline, HopState& state) {
    // Any early return leaves outcome at failed unless it is set otherwise. After a timeout, the
    // headers and body gathered so far remain in state for the caller.
    HopResult result;
    if (cancelled(control)) {
        result.outcome = ExchangeOutcome::cancelled;
        return result;
    }
    // Declared first so that the list outlives the handle that points to it.
    HeaderList headers = build_header_list(request, hop.post);
    EasyHandle easy = new_shared_easy_handle();
    MultiHandle multi(curl_multi_init());
    if (!easy || !multi) {
        result.failure = curl_failure(CURLE_FAILED_INIT, nullptr);
        return result;
    }
    set_options(easy.get(), request, hop, control, headers.get(), state);
    char details[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, details);
    if (curl_multi_add_handle(multi.get(), easy.get()) != CURLM_OK) {
        result.failure = curl_failure(CURLE_FAILED_INIT, "curl_multi_add_handle");
        return result;
    }
    // Declared after both handles so its destructor runs first, detaching the easy handle from the
    // multi handle before either is cleaned up.
    struct Detach {
        CURLM* multi;
        CURL* easy;
        ~Detach() { curl_multi_remove_handle(multi, easy); }
    } detach{multi.get(), easy.get()};

    curl_off_t uploaded = 0;
    while (true) {
        int running = 0;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK) {
            result.failure = curl_failure(CURLE_FAILED_INIT, "curl_multi_perform");
            return result;
        }
        if (running == 0) {
            break;
        }
        if (cancelled(control)) {
            result.outcome = ExchangeOutcome::cancelled;
            return result;
        }
        const Clock::time_point now = Clock::now();
        curl_off_t uploaded_now = 0;
        // Upload progress also counts as progress, since no callback runs while a large body is
        // being sent.
        if (curl_easy_getinfo(easy.get(), CURLINFO_SIZE_UPLOAD_T, &uploaded_now) == CURLE_OK &&
            uploaded_now != uploaded) {
            uploaded = uploaded_now;
            state.last_progress = now;
        }
        // The deadline is shared by all hops: with a 10 s deadline and a first hop of 7 s, the
        // next hop has 3 s left.
        if ((state.connected && now - state.last_progress > control.stall_timeout) ||
            now >= deadline) {
            // Ends with what has arrived.
            result.failure = curl_failure(CURLE_OPERATION_TIMEDOUT,
                                          now >= deadline ? "the deadline passed" : "no progress");
            return result;
        }
        // Waits up to poll_interval, or less when a socket becomes active, then loops.
        curl_multi_poll(multi.get(), nullptr, 0, static_cast<int>(poll_interval.count()), nullptr);
    }

    // Stays a receive error if no done message for this handle is found; the loop drains every
    // queued message.
    CURLcode code = CURLE_RECV_ERROR;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy.get()) {
            code = message->data.result;
        }
    }
    // Checked before code, because the write callback's 0 makes libcurl report a write error; the
    // cut is reported as cut_at_bound instead.
    if (state.over_limit) {
        result.outcome = ExchangeOutcome::cut_at_bound;
        result.failure = {FailureKind::exchange,
                          "reply body over " + std::to_string(control.max_body_bytes) + " bytes",
                          0};
        return result;
    }
    if (code != CURLE_OK) {
        result.failure = curl_failure(code, details);
        return result;
    }
    result.outcome = ExchangeOutcome::complete;
    curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &result.status);
    char* location = nullptr;
    // With automatic following off, libcurl still reports the absolute URL that a redirect points
    // to.
    if (curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
        location != nullptr) {
        result.location = location;
    }
    return result;
}

// Other 3xx replies, such as 300 and 304, are returned as they are.
bool is_followed_redirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

HttpReply perform_curl_exchange(const HttpRequest& request, const RequestControl& control) {
    // Any method for which is_post_method is false is sent as GET.
    Hop hop{request.url, request.method, is_post_method(request.method)};
    if (!hop.post) {
        hop.method = "GET";
    }
    const Clock::time_point deadline = Clock::now() + control.deadline;
    for (int redirects = 0;; ++redirects) {
        // State is fresh for each hop, so the reply carries only the last hop's headers and body.
        HopState state;
        state.body_limit = control.max_body_bytes;
        const HopResult result = run_hop(request, hop, control, deadline, state);
        if (result.outcome == ExchangeOutcome::cancelled) {
            return HttpReply{ExchangeOutcome::cancelled, {}, {}};
        }
        if (result.outcome == ExchangeOutcome::complete && is_followed_redirect(result.status) &&
            !result.location.empty()) {
            if (redirects == max_redirects) {
                HttpReply reply;
                reply.failure = curl_failure(CURLE_TOO_MANY_REDIRECTS, nullptr);
                return reply;
            }
            // A request carrying a secret stops here rather than follow a location that
            // secret_may_travel_to rejects.
            if (request.carries_secret && !secret_may_travel_to(result.location)) {
                HttpReply reply;
                reply.failure = secret_refusal(result.location);
                return reply;
            }
            hop.url = result.location;
            // Browsers turn a redirected form post into a GET; 307 and 308
            // ask for the same request again.
            if (result.status == 303 ||
                ((result.status == 301 || result.status == 302) && hop.post)) {
                hop.method = "GET";
                hop.post = false;
            }
            continue;
        }
        // Reached for a final reply, for a redirect without a location, and for every failure.
        return HttpReply{result.outcome, std::move(state.body), state.headers.take(),
                         result.failure};
    }
}

} // namespace kesvane
