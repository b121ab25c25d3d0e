// The API road of a query: a worker thread asks the kuaidi100 API (or, with
// an enterprise account, its signed query), writes the report page beside
// the old one, and hands it to the GUI thread, which shows it if its query
// is still the latest.
#pragma once

#include "kuaidi100/poll_request.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <string>

namespace kesvane {

class QueryTurns;
class ResultPane;

// Starts the worker for `number` with `company_code` in worker_slot, asking
// the API of `sites` (with
// `account`, kuaidi100's signed query to it in place of the plain API); a
// query worker still running there is ended first. `turns` and `pane` are
// looked at on the GUI thread when the page is ready; a pane gone by then
// shows nothing. `on_trouble`, when given, is called on the GUI thread just
// before a page of the plain API is shown whose reply points at the
// settings (api_road_trouble.h); the account road never calls it.
void start_api_road(const Config& sites, std::optional<PollService> account,
                    const std::string& company_code, const std::string& number, unsigned turn,
                    std::function<bool(unsigned turn)> still_latest, QPointer<ResultPane> pane,
                    std::function<void(unsigned turn)> on_trouble = {});

// The program ends: the worker in worker_slot is ended and every worker
// thread joined.
void end_workers_at_shutdown();

} // namespace kesvane
