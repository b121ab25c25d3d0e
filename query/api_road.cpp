#include "query/api_road.h"

#include "base/log_categories.h"
#include "base/result_pane.h"
#include "couriers/addresses.h"
#include "couriers/report_page.h"
#include "kuaidi100/poll_exchange.h"
#include "net/text_cutting.h"
#include "net/web_request.h"
#include "query/suggest/api_road_trouble.h"

#include <cstdio>
#include <utility>

namespace kesvane {

namespace {

// A page written beside the report page, removed unless it is shown: an
// answer that is dropped (Stop, a later query, the window gone) leaves no
// file behind.
class StagedPage {
public:
    explicit StagedPage(std::string path) : path_(std::move(path)) {}
    StagedPage(StagedPage&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    StagedPage& operator=(StagedPage&&) = delete;
    ~StagedPage() {
        if (!path_.empty()) {
            std::remove(path_.c_str());
        }
    }
    Done commit() { return commit_report_page(std::exchange(path_, {})); }

private:
    std::string path_;
};

struct ApiPage {
    StagedPage page;
    bool trouble = false;
    std::optional<PollAnswer> account_answer; // when the account's reply came
};

// The page shows what came (or nothing); the cause goes to the log.
void log_exchange(const Outcome<HttpReply>& reply) {
    if (!reply) {
        log_failure(lcNet(), "the API query", reply.failure());
    } else if (reply.value().outcome != ExchangeOutcome::complete) {
        log_failure(lcNet(), "the API query", reply.value().failure);
    }
}

// The task's part: request, conversion and the page written beside
// report_path. Showing it is the GUI thread's part, so that Stop, which runs
// there, reliably comes either before (nothing shown) or after (shown).
ApiPage query_express_api(const StopToken& stop, const Config& sites,
                          const std::optional<PollService>& account,
                          const std::string& company_code, const std::string& number) {
    RequestControl control;
    control.cancel = stop.flag();
    // An enterprise account, when configured, takes kuaidi100's signed query
    // API instead; its page body goes on exactly like the plain reply.
    const Outcome<HttpReply> reply =
        account ? poll_query(*account, company_code, number, control)
                : web_request(api_request_address(sites, company_code, number), "GET", std::nullopt,
                              {}, {}, control);
    if (stop.stop_requested()) {
        // Whoever looks into a page that never came sees why.
        qCDebug(lcNet, "the API query was stopped; its answer is dropped");
        return {StagedPage({}), false, std::nullopt};
    }
    log_exchange(reply);
    const bool trouble =
        !account && points_at_settings(classify_api_road_reply(
                        reply ? reply.value().headers : std::string(), body_of(reply)));
    const std::string body =
        account ? poll_query_page(company_code, number, reply) : body_of(reply);
    std::optional<PollAnswer> account_answer;
    if (account && reply &&
        (reply.value().outcome == ExchangeOutcome::complete ||
         reply.value().outcome == ExchangeOutcome::cut_at_bound)) {
        account_answer = read_poll_answer(reply.value());
    }
    Outcome<std::string> staged = stage_report_page(utf8_to_local(body) + api_report_footer(sites));
    if (!staged) {
        log_failure(lcNet(), "writing the API road's page", staged.failure());
        return {StagedPage({}), trouble, std::move(account_answer)};
    }
    return {StagedPage(std::move(staged.value())), trouble, std::move(account_answer)};
}

} // namespace

Task start_api_road(QObject* context, const Config& sites, std::optional<PollService> account,
                    const std::string& company_code, const std::string& number, unsigned turn,
                    std::function<bool(unsigned turn)> still_latest, QPointer<ResultPane> pane,
                    std::function<void(unsigned turn)> on_trouble,
                    std::function<void(const PollAnswer&)> on_account_answer) {
    return run_task(
        context,
        [sites, account = std::move(account), company_code, number](const StopToken& stop) {
            return query_express_api(stop, sites, account, company_code, number);
        },
        [turn, still_latest = std::move(still_latest), pane, on_trouble = std::move(on_trouble),
         on_account_answer = std::move(on_account_answer)](ApiPage answer) {
            // A later query or Stop came meanwhile: its page (or none) stays.
            if (!still_latest(turn) || !pane) {
                qCDebug(lcNet, "the API query's answer came after a later query; it is dropped");
                return;
            }
            if (answer.trouble && on_trouble) {
                on_trouble(turn);
            }
            // A page that could not be written leaves the earlier file (or
            // none) in place; the pane is pointed at the page all the same.
            const Done shown = answer.page.commit();
            if (!shown) {
                log_failure(lcNet(), "showing the API road's page", shown.failure());
            }
            pane->navigate(report_path());
            if (answer.account_answer && on_account_answer) {
                on_account_answer(*answer.account_answer);
            }
        });
}

} // namespace kesvane
