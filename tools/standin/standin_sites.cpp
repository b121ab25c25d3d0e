#include "tools/standin/standin_sites.h"

#include "tools/standin/autonumber.h"
#include "tools/standin/captcha.h"
#include "tools/standin/china_post.h"
#include "tools/standin/hostile_replies.h"
#include "tools/standin/html_text.h"
#include "tools/standin/kuaidi100_api.h"
#include "tools/standin/kuaidi100_web.h"
#include "tools/standin/poll_api.h"
#include "tools/standin/poll_expired_account.h"
#include "tools/standin/site_pages.h"

#include <httplib.h>
#include <sys/socket.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace kesvane {

using namespace standin;

namespace {

// A delayed or held request keeps its worker busy while it waits, so with 16 such waits under way,
// further requests queue until one ends.
constexpr int kServerThreads = 16;
// pause and wait_while_held look at stopping at least this often, so stop() ends a wait within
// about 10 ms.
constexpr auto kWaitStep = std::chrono::milliseconds(10);

// Every name gets the same base URL, so all sites resolve to this one server. dispatch then tells
// the sites apart by path alone.
const char* const kSiteVariables[] = {
    "KESVANE_PUBLISHER_SITE_URL", "KESVANE_KUAIDI100_API_URL",
    "KESVANE_KUAIDI100_SITE_URL", "KESVANE_KUAIDI100_WAP_URL",
    "KESVANE_STO_QUERY_URL",      "KESVANE_CHINA_POST_SITE_URL",
    "KESVANE_EMS_SITE_URL",       "KESVANE_TAOBAO_WAP_URL",
    "KESVANE_KUAIDI100_POLL_URL", "KESVANE_KUAIDI100_AUTONUMBER_URL",
    "KESVANE_KUAIDI100_WEB_URL",
};

// The server library adds these to the request's headers itself.
bool is_added_by_server(const std::string& name) {
    // Leaving them out keeps logged header lines to what the client sent, so header() and
    // has_header checks see only those.
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" ||
           name == "LOCAL_PORT";
}

} // namespace

struct StandinSites::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    // Written by start and stop, and read from handler threads (api builds its own URL from it),
    // hence atomic.
    std::atomic<int> port{0};
    // Set before server->stop() so that handlers blocked in pause or wait_while_held return 503
    // "stopping" rather than holding up the join.
    std::atomic<bool> stopping{false};
    // Set when listen_after_bind returns, even if it fails at once.
    std::atomic<bool> listen_returned{false};

    RequestLog log;
    ChinaPostSite china_post;
    PollSteps poll_steps;

    std::atomic<int> api_delay_ms{0};
    std::atomic<int> form_delay_ms{0};
    // Guards the four strings below; the two delays are atomics and are read without it.
    mutable std::mutex settings_mutex;
    std::string version_reply = "1.2";
    std::string api_key = kDefaultApiKey;
    std::string last_ems_code;
    std::string held_number; // "" when no answer is held

    // Waits while answers to `number` are held; false when the server is
    // stopping.
    bool wait_while_held(const std::string& number) const {
        while (!stopping) {
            {
                std::lock_guard lock(settings_mutex);
                // An empty held_number holds nothing, so a request whose number is empty is never
                // held.
                if (held_number.empty() || held_number != number) {
                    return true;
                }
            }
            std::this_thread::sleep_for(kWaitStep);
        }
        return false;
    }

    // Sleeps in short steps so that stop() is never held up; false when the
    // server is stopping.
    bool pause(long long milliseconds) const {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < until) {
            if (stopping) {
                return false;
            }
            std::this_thread::sleep_for(kWaitStep);
        }
        return !stopping;
    }

    // The copy is made while the lock is held, so a handler gets the whole string even while a
    // setter replaces it from another thread.
    std::string setting(const std::string& value) const {
        std::lock_guard lock(settings_mutex);
        return value;
    }

    static LoggedRequest to_logged(const httplib::Request& req) {
        LoggedRequest logged;
        logged.method = req.method;
        logged.target = req.target;
        // Each header becomes one "Name: value" line; repeated headers such as several Cookie
        // lines stay separate lines.
        for (const auto& [name, value] : req.headers) {
            if (!is_added_by_server(name)) {
                logged.header_lines.push_back(name + ": " + value);
            }
        }
        logged.body = req.body;
        return logged;
    }

    static std::vector<std::string> cookie_headers(const httplib::Request& req) {
        std::vector<std::string> values;
        // headers can hold the same name more than once, so every Cookie header is collected, in
        // order, rather than only the first.
        const auto range = req.headers.equal_range("Cookie");
        for (auto it = range.first; it != range.second; ++it) {
            values.push_back(it->second);
        }
        return values;
    }

    Reply api(const httplib::Request& req) {
        ApiQuery query{req.get_param_value("id"),   req.get_param_value("com"),
                       req.get_param_value("nu"),   req.get_param_value("show"),
                       req.get_param_value("muti"), req.get_param_value("order")};
        long long wait = api_delay_ms;
        // Extra seconds for the number add to the base delay: 200 ms plus 3 seconds gives a wait
        // of 3200.
        if (const auto seconds = slow_seconds(query.number)) {
            wait += 1000LL * *seconds;
        }
        // The delay runs first, then the hold. Either one returning false means the server is
        // stopping, which gives 503.
        if (!pause(wait) || !wait_while_held(query.number)) {
            return {503, "text/plain", "stopping", {}};
        }
        if (is_hostile_number(query.number)) {
            // The server's own base URL is passed in.
            return hostile_api_reply(query.number, "http://127.0.0.1:" + std::to_string(port));
        }
        return api_reply(query, setting(api_key));
    }

    Reply poll(const httplib::Request& req) {
        const PollForm form{req.get_param_value("customer"), req.get_param_value("sign"),
                            req.get_param_value("param")};
        long long wait = api_delay_ms;
        if (const auto seconds = slow_seconds(poll_param_number(form.param))) {
            wait += 1000LL * *seconds;
        }
        // The number in the param field is the one checked for a hold, matching what api does with
        // nu.
        if (!pause(wait) || !wait_while_held(poll_param_number(form.param))) {
            return {503, "text/plain", "stopping", {}};
        }
        // An expired account is refused before any number moves on.
        if (std::optional<Reply> refused = expired_account_reply(form)) {
            return *refused;
        }
        // poll_steps is a member, so whatever it keeps lasts across requests for the life of this
        // Impl.
        return poll_reply(form, &poll_steps);
    }

    Reply ems_captcha() {
        const std::string code = random_captcha_code();
        {
            std::lock_guard lock(settings_mutex);
            // Stored before the image is built, so last_ems_captcha_code gives the code of the
            // most recently requested picture.
            last_ems_code = code;
        }
        Reply reply{200, "image/png", captcha_png(code, ems_captcha_style()), {}};
        // Each request makes a new code, so the header asks clients not to reuse a stored picture.
        reply.headers.emplace_back("Cache-Control", "no-cache, no-store");
        return reply;
    }

    // Matches req.path exactly, so the query string is ignored. All registered methods arrive
    // here, and any unlisted path gets the 404 page.
    Reply dispatch(const httplib::Request& req) {
        const std::string& path = req.path;
        if (path == "/") {
            return home_page();
        }
        if (path == "/soft/welcome.html") {
            return welcome_page();
        }
        if (path == "/soft/updata.gif") {
            return version_file(setting(version_reply));
        }
        if (path == "/result.aspx") {
            return sto_result_page(req.get_param_value("wen"));
        }
        if (path == "/wap_result.jsp") {
            return kuaidi100_wap_result_page(req.get_param_value("id"),
                                             req.get_param_value("postid"));
        }
        if (path == "/all/ems.shtml") {
            return kuaidi100_ems_page();
        }
        if (path == "/login/login.htm") {
            return taobao_login_page(req.get_param_value("redirect_url"));
        }
        if (path == "/api") {
            return api(req);
        }
        if (path == "/poll/query.do") {
            return poll(req);
        }
        if (path == "/chaxun") {
            return kuaidi100_chaxun_page(req.get_param_value("com"), req.get_param_value("nu"));
        }
        if (path == "/autonumber/auto") {
            const std::string number = req.get_param_value("num");
            // This path applies only its own per-number wait, not the API delay or the hold.
            if (!pause(1000LL * autonumber_wait_seconds(number))) {
                return {503, "text/plain", "stopping", {}};
            }
            return autonumber_reply(number, req.get_param_value("key"));
        }
        if (path == "/image") {
            return china_post.captcha_image(cookie_headers(req));
        }
        if (path == "/queryMail.do") {
            // The China Post form delay comes before the hold check; mailCode is read from the
            // form body each time it is needed.
            if (!pause(form_delay_ms) || !wait_while_held(parse_form_body(req.body)["mailCode"])) {
                return {503, "text/plain", "stopping", {}};
            }
            Reply page = china_post.query(cookie_headers(req), req.body);
            if (is_trickle_number(parse_form_body(req.body)["mailCode"])) {
                // The page is built in full first, so the delay and hold above still apply before
                // it is trickled.
                return trickling_reply(std::move(page));
            }
            return page;
        }
        if (path == "/servlet/ImageCaptchaServlet") {
            return ems_captcha();
        }
        return not_found_page(path);
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        // Logged before dispatch, so a request still waiting in a delay or hold is already visible
        // to wait_for_request.
        log.add(to_logged(req));
        const Reply reply = dispatch(req);
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            res.set_header(name.c_str(), value);
        }
        // Trickled replies skip set_content; the content provider sets the type and length
        // instead.
        if (reply.trickle_ms > 0) {
            trickle(res, reply);
            return;
        }
        res.set_content(reply.body, reply.content_type.c_str());
    }

    // The server calls the provider again for each byte until the body is
    // out; a stopping server ends the answer at once.
    void trickle(httplib::Response& res, const Reply& reply) {
        // The provider runs after handle returns and reply is gone, so the body is copied into
        // shared ownership that the lambda keeps.
        auto body = std::make_shared<std::string>(reply.body);
        const int interval = reply.trickle_ms;
        res.set_content_provider(
            body->size(), reply.content_type,
            [this, body, interval](size_t offset, size_t, httplib::DataSink& sink) {
                if (!pause(interval)) {
                    return false;
                }
                sink.write(body->data() + offset, 1);
                return true;
            });
    }
};

StandinSites::StandinSites() : impl_(std::make_unique<Impl>()) {}

StandinSites::~StandinSites() {
    stop();
}

bool StandinSites::start(int port) {
    // A second start without stop is refused, so the running server and its thread are never
    // replaced.
    if (impl_->server) {
        return false;
    }
    auto server = std::make_unique<httplib::Server>();
    server->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    // Idle keep-alive connections hold up stop() for this long at most.
    server->set_keep_alive_timeout(1);
    // The library's default also sets SO_REUSEPORT, which would let a second
    // stand-in share the port and take half of the requests.
    server->set_socket_options([](socket_t sock) {
        int yes = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    Impl* impl = impl_.get();
    // The raw Impl pointer stays valid because the destructor calls stop(), which joins the
    // listening thread, before impl_ is destroyed.
    const auto handler = [impl](const httplib::Request& req, httplib::Response& res) {
        impl->handle(req, res);
    };
    // ".*" on each method sends every path to handle, which does its own routing by path.
    server->Get(".*", handler);
    server->Post(".*", handler);
    server->Put(".*", handler);
    server->Patch(".*", handler);
    server->Delete(".*", handler);
    server->Options(".*", handler);

    int bound = 0;
    if (port == 0) {
        bound = server->bind_to_any_port("127.0.0.1");
    } else if (server->bind_to_port("127.0.0.1", port)) {
        bound = port;
    }
    // bind_to_any_port gives a negative value on failure, and a failed bind_to_port leaves bound
    // at 0.
    if (bound <= 0) {
        return false;
    }
    impl_->stopping = false;
    // The last run ended with listen_returned true, so without this reset the wait below would end
    // before the new server listens.
    impl_->listen_returned = false;
    impl_->port = bound;
    httplib::Server* raw = server.get();
    impl_->server = std::move(server);
    // The pointer is taken before the server moves into impl_, and the thread uses it until
    // listen_after_bind returns.
    impl_->thread = std::thread([raw, impl] {
        raw->listen_after_bind();
        impl->listen_returned = true;
    });
    // stop() only reaches a server that has begun to listen.
    while (!raw->is_running() && !impl_->listen_returned) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void StandinSites::stop() {
    if (!impl_->server) {
        return;
    }
    // The flag comes first so that waiting handlers give up and the join below does not wait on
    // them.
    impl_->stopping = true;
    impl_->server->stop();
    if (impl_->thread.joinable()) {
        impl_->thread.join();
    }
    // Reset only after the join, when no handler thread can still be using the server; this also
    // lets start run again.
    impl_->server.reset();
    impl_->port = 0;
    // Cleared so that a later start begins with handlers that do not see a stop.
    impl_->stopping = false;
}

bool StandinSites::running() const {
    return impl_->server != nullptr;
}

int StandinSites::port() const {
    return impl_->port;
}

std::string StandinSites::base_url() const {
    return "http://127.0.0.1:" + std::to_string(impl_->port.load());
}

std::map<std::string, std::string> standin_environment(const std::string& base_url) {
    std::map<std::string, std::string> variables;
    for (const char* name : kSiteVariables) {
        variables[name] = base_url;
    }
    return variables;
}

std::map<std::string, std::string> StandinSites::environment() const {
    return standin_environment(base_url());
}

void StandinSites::export_environment() const {
    // The third argument 1 replaces any value already set for the name.
    for (const auto& [name, value] : environment()) {
        ::setenv(name.c_str(), value.c_str(), 1);
    }
}

std::vector<LoggedRequest> StandinSites::requests() const {
    return impl_->log.entries();
}

void StandinSites::clear_requests() {
    impl_->log.clear();
}

std::optional<LoggedRequest>
StandinSites::wait_for_request(std::string_view path, std::chrono::milliseconds timeout) const {
    const std::string wanted(path);
    // Only the path is compared, so a logged "/api?nu=1" matches "/api".
    return impl_->log.wait_for([&wanted](const LoggedRequest& r) { return r.path() == wanted; },
                               timeout);
}

std::optional<LoggedRequest>
StandinSites::wait_for_request(const RequestLog::Match& match,
                               std::chrono::milliseconds timeout) const {
    return impl_->log.wait_for(match, timeout);
}

RequestLog& StandinSites::log() {
    return impl_->log;
}

void StandinSites::set_version_reply(std::string reply) {
    std::lock_guard lock(impl_->settings_mutex);
    impl_->version_reply = std::move(reply);
}

void StandinSites::set_api_delay(int milliseconds) {
    // Read when a request arrives, so requests already pausing keep the wait they computed.
    impl_->api_delay_ms = milliseconds;
}

void StandinSites::set_form_delay(int milliseconds) {
    impl_->form_delay_ms = milliseconds;
}

void StandinSites::hold_answers_to(std::string number) {
    std::lock_guard lock(impl_->settings_mutex);
    // A request already in wait_while_held sees the change within about 10 ms.
    impl_->held_number = std::move(number);
}

void StandinSites::release_answers() {
    // An empty number holds nothing, so every held request goes on.
    hold_answers_to({});
}

void StandinSites::set_api_key(std::string key) {
    std::lock_guard lock(impl_->settings_mutex);
    impl_->api_key = std::move(key);
}

void StandinSites::set_captcha_code(std::string code) {
    impl_->china_post.set_fixed_code(std::move(code));
}

std::string StandinSites::last_captcha_code() const {
    return impl_->china_post.last_code();
}

std::string StandinSites::captcha_code_of_session(std::string_view session_id) const {
    return impl_->china_post.code_of(session_id);
}

std::string StandinSites::last_ems_captcha_code() const {
    std::lock_guard lock(impl_->settings_mutex);
    return impl_->last_ems_code;
}

} // namespace kesvane
