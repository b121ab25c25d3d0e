#include "tests/support/browser_helpers.h"

#include "config/config.h"
#include "tools/standin/standin_sites.h"
#include "tests/support/wait.h"
#include "app/web_engine_pane.h"

#include <QWebEnginePage>
#include <QWebEngineView>

namespace kesvane::testing {

QString page_text(WebEnginePane& pane) {
    QString text;
    if (pane.view() == nullptr) {
        return text; // no browser yet, nothing shown
    }
    bool done = false;
    // toPlainText delivers its result to a callback later, so the done flag is polled with
    // wait_until. If the limit of 5000 passes first, the empty string is returned.
    pane.view()->page()->toPlainText([&](const QString& result) {
        text = result;
        done = true;
    });
    wait_until([&] { return done; }, 5000);
    return text;
}

bool start_standin_sites(StandinSites& sites) {
    if (!sites.start()) {
        return false;
    }
    sites.export_environment();
    reload_config();
    return true;
}

// The probe sites are started only to get a port and stopped at once, which leaves an address that
// refuses connections.
int closed_port() {
    StandinSites probe;
    probe.start();
    const int port = probe.port();
    probe.stop();
    return port;
}

} // namespace kesvane::testing
