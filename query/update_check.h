// The update check against the publisher's site, and the home page.
#pragma once

#include "config/config_values.h"
#include "net/web_request.h"
#include "query/core/version_reply.h"
#include "tasks/task.h"
#include "text/outcome.h"

#include <functional>
#include <string>

namespace kesvane {

class Notices;

// Asks the publisher's site at `address` whether a version newer than
// `running_version` exists: newer or up_to_date, or why the check failed (no
// reply, a status other than 2xx, no version number in the reply). Blocks;
// runs in a task.
Outcome<VersionVerdict> check_for_update(const std::string& address,
                                         const std::string& running_version,
                                         const RequestControl& control);

// Menu "检查更新(&U)": the check against the publisher's site of `sites` in
// a task whose answer comes to `context` through `answer_ready`, unless the
// task is stopped first.
Task start_update_check(QObject* context, const Config& sites, const std::string& running_version,
                        std::function<void(Outcome<VersionVerdict>)> answer_ready);

// The answer in a box that blocks nothing; for a newer version, OK opens
// `home_page`. Why a check failed goes to the log.
void tell_update_verdict(const Outcome<VersionVerdict>& answer, Notices& notices,
                         const std::string& home_page);

} // namespace kesvane
