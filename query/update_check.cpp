#include "query/update_check.h"

#include "couriers/addresses.h"
#include "text/gbk_codec.h"
#include "base/home_page.h"
#include "base/notices.h"
#include "text/qt_text.h"
#include "query/core/version_reply.h"
#include "net/web_request.h"
#include "query/worker_slot.h"

namespace kesvane {

namespace {

// Runs on the worker. Its box is opened on the GUI thread; Stop or the
// shutdown before that moment means no box at all. A box already open stays
// open and still works: the check it reports has finished.
void check_for_update(const WorkerContext& worker, const std::string& address,
                      const std::string& running_version,
                      const std::function<void(VersionVerdict)>& verdict_ready) {
    RequestControl control;
    control.cancel = worker.cancel_flag();
    std::string header_block;
    const std::string reply =
        web_request(address, "GET", std::nullopt, {}, {}, &header_block, control);
    if (worker.cancelled->load()) {
        return;
    }
    const VersionVerdict verdict = judge_version_reply(header_block, reply, running_version);
    // A China Post exchange under way holds the box back (on_gui_thread
    // waits for it); Stop while it waits means no box.
    worker.on_gui_thread([verdict, verdict_ready] { verdict_ready(verdict); });
}

} // namespace

void start_update_check(const Config& sites, const std::string& running_version,
                        std::function<void(VersionVerdict)> verdict_ready) {
    start_worker(WorkerKind::UpdateCheck,
                 [address = version_file_address(sites), running_version,
                  verdict_ready = std::move(verdict_ready)](const WorkerContext& worker) {
                     check_for_update(worker, address, running_version, verdict_ready);
                 });
}

void tell_update_verdict(VersionVerdict verdict, Notices& notices, const std::string& home_page) {
    switch (verdict) {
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
