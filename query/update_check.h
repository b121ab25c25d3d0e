// The update check against the publisher's site, and the home page.
#pragma once

#include "config/config_values.h"
#include "query/core/version_reply.h"

#include <functional>
#include <string>

namespace kesvane {

class Notices;

// Menu "检查更新(&U)": asks the publisher's site (`sites`) on a worker
// thread (in worker_slot) whether a version newer than `running_version`
// exists.
// `verdict_ready` runs on the GUI thread with the answer, unless Stop or the
// shutdown ended the worker first.
void start_update_check(const Config& sites, const std::string& running_version,
                        std::function<void(VersionVerdict)> verdict_ready);

// The verdict in a box that blocks nothing; for a newer version, OK opens
// `home_page`.
void tell_update_verdict(VersionVerdict verdict, Notices& notices, const std::string& home_page);

} // namespace kesvane
