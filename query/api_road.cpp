#include "query/api_road.h"

#include "couriers/addresses.h"
#include "query/suggest/api_road_trouble.h"
#include "base/log_categories.h"
#include "kuaidi100/poll_exchange.h"
#include "kuaidi100/poll_request.h"
#include "couriers/report_page.h"
#include "base/result_pane.h"
#include "net/text_cutting.h"
#include "net/web_request.h"
#include "query/worker_slot.h"

#include <cstdio>

namespace kesvane {

namespace {

// The worker's part: request, conversion and the page written beside
// report_path. Showing it is the GUI thread's part, so that Stop, which runs
// there, reliably comes either before (nothing shown) or after (shown).
void query_express_api(const WorkerContext& worker, const Config& sites,
                       const std::optional<PollService>& account, const std::string& company_code,
                       const std::string& number, unsigned turn,
                       const std::function<bool(unsigned)>& still_latest,
                       const QPointer<ResultPane>& pane,
                       const std::function<void(unsigned)>& on_trouble) {
    RequestControl control;
    control.cancel = worker.cancel_flag();
    // An enterprise account, when configured, takes kuaidi100's signed query
    // API instead; its page body goes on exactly like the plain reply.
    Failure failure{FailureKind::exchange, {}, 0};
    std::string header_block;
    const std::string reply =
        account ? poll_query(*account, company_code, number, control, &failure)
                : web_request(api_request_address(sites, company_code, number), "GET", std::nullopt,
                              {}, {}, &header_block, control, &failure);
    const bool trouble =
        !account && points_at_settings(classify_api_road_reply(header_block, reply));
    if (worker.cancelled->load()) {
        return;
    }
    if (!failure.detail.empty()) {
        // The page shows what came (or nothing); the cause goes to the log.
        log_failure(lcNet(), "the API query", failure);
    }
    const std::string page = utf8_to_local(reply) + api_report_footer(sites);
    const std::string staged = stage_report_page(page);
    if (worker.cancelled->load()) {
        std::remove(staged.c_str());
        return;
    }
    worker.on_gui_thread(
        [staged, turn, still_latest, pane, trouble, on_trouble] {
            // A later query or Stop came meanwhile: its page (or none) stays.
            if (!still_latest(turn) || !pane) {
                std::remove(staged.c_str());
                return;
            }
            if (trouble && on_trouble) {
                on_trouble(turn);
            }
            // A page that could not be written leaves the earlier file (or
            // none) in place; the pane is pointed at the page all the same.
            commit_report_page(staged);
            pane->navigate(report_path());
        },
        [staged] { std::remove(staged.c_str()); });
}

} // namespace

void start_api_road(const Config& sites, std::optional<PollService> account,
                    const std::string& company_code, const std::string& number, unsigned turn,
                    std::function<bool(unsigned turn)> still_latest, QPointer<ResultPane> pane,
                    std::function<void(unsigned turn)> on_trouble) {
    // Two workers must never write the page at once: a new query ends the
    // one still running.
    // An update check in the slot is left to show its answer.
    if (worker_running(WorkerKind::Query)) {
        end_worker_in_slot();
    }
    start_worker(WorkerKind::Query,
                 [sites, account = std::move(account), code = company_code, number, turn,
                  still_latest = std::move(still_latest), pane,
                  on_trouble = std::move(on_trouble)](const WorkerContext& worker) {
                     query_express_api(worker, sites, account, code, number, turn, still_latest,
                                       pane, on_trouble);
                 });
}

void end_workers_at_shutdown() {
    end_worker_in_slot();
    join_all_workers();
}

} // namespace kesvane
