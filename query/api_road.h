// The API road of a query: a task asks the kuaidi100 API (or, with an
// enterprise account, its signed query) and writes the report page beside
// the old one; the GUI thread shows it if its query is still the latest.
#pragma once

#include "kuaidi100/poll_exchange.h"
#include "kuaidi100/poll_request.h"
#include "tasks/task.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <string>

namespace kesvane {

class ResultPane;

// Starts the task for `number` with `company_code`, asking the API of
// `sites` (with `account`, kuaidi100's signed query to it in place of the
// plain API). Its page comes to `context`, where `still_latest` and `pane`
// are looked at: a later query or a pane gone by then shows nothing, and a
// stopped task, or a context gone, leaves no file behind. `on_trouble`, when
// given, is called just before a page of the plain API is shown whose reply
// points at the settings (api_road_trouble.h); the account road never calls
// it. `on_account_answer`, when given, gets the account's answer as its page
// is shown, so that a saved row can take the state it tells.
Task start_api_road(QObject* context, const Config& sites, std::optional<PollService> account,
                    const std::string& company_code, const std::string& number, unsigned turn,
                    std::function<bool(unsigned turn)> still_latest, QPointer<ResultPane> pane,
                    std::function<void(unsigned turn)> on_trouble = {},
                    std::function<void(const PollAnswer&)> on_account_answer = {});

} // namespace kesvane
