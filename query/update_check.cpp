#include "query/update_check.h"

#include "base/home_page.h"
#include "base/log_categories.h"
#include "base/notices.h"
#include "couriers/addresses.h"
#include "kuaidi100/reply_status.h"
#include "text/gbk_codec.h"

namespace kesvane {

Outcome<VersionVerdict> check_for_update(const std::string& address,
                                         const std::string& running_version,
                                         const RequestControl& control) {
    const Outcome<HttpReply> reply = web_request(address, "GET", std::nullopt, {}, {}, control);
    if (!reply) {
        return reply.failure();
    }
    const HttpReply& came = reply.value();
    const VersionVerdict verdict = judge_version_reply(came.headers, came.body, running_version);
    if (verdict != VersionVerdict::unknown) {
        return verdict;
    }
    if (came.outcome == ExchangeOutcome::failed) {
        return came.failure;
    }
    const int status = reply_status(came.headers);
    if (status < 200 || status >= 300) {
        return Failure{FailureKind::exchange, "status " + std::to_string(status), status};
    }
    return Failure{FailureKind::parse, "the version file holds no number", 0};
}

Task start_update_check(QObject* context, const Config& sites, const std::string& running_version,
                        std::function<void(Outcome<VersionVerdict>)> answer_ready) {
    // Its box is opened on the GUI thread; Stop or the shutdown before that
    // moment means no box at all. A box already open stays open and still
    // works: the check it reports has finished.
    return run_task(
        context,
        [address = version_file_address(sites), running_version](const StopToken& stop) {
            RequestControl control;
            control.cancel = stop.flag();
            Outcome<VersionVerdict> verdict = check_for_update(address, running_version, control);
            if (stop.stop_requested()) {
                qCDebug(lcNet, "the update check was stopped; its answer is dropped");
            }
            return verdict;
        },
        std::move(answer_ready));
}

void tell_update_verdict(const Outcome<VersionVerdict>& answer, Notices& notices,
                         const std::string& home_page) {
    if (!answer) {
        log_failure(lcNet(), "the update check", answer.failure());
    }
    switch (answer ? answer.value() : VersionVerdict::unknown) {
    case VersionVerdict::newer:
        notices.ask_aside(gbk("发现更新，是否访问主页进行下载？"), gbk("检查更新"),
                          Tone::information, [home_page](bool ok) {
                              if (ok) {
                                  visit_home_page(home_page);
                              }
                          });
        break;
    case VersionVerdict::up_to_date:
        notices.tell_aside(gbk("本软件已是最新版本，不需要更新！"), gbk("无更新"),
                           Tone::information);
        break;
    case VersionVerdict::unknown:
        // Saying "up to date" when the site could not be asked would be
        // wrong; say that the check did not work instead.
        notices.tell_aside(gbk("检查更新失败，请稍后再试！"), gbk("检查更新"), Tone::exclamation);
        break;
    }
}

} // namespace kesvane
