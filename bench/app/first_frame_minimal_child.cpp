// The minimal Qt WebEngine window that bench_first_frame measures Kesvane's
// welcome page and memory against: the same page in a bare view of the same
// size. With "query" it then loads the reply the API road asks for (中通,
// 1234567890) from the same stand-in, reporting "clicked" when it starts
// and "shown" when the page has loaded.
#include "bench/app/child_runs.h"
#include "bench/app/process_metrics.h"
#include "config/config.h"
#include "couriers/addresses.h"

#include <QApplication>
#include <QWebEngineView>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    using namespace kesvane::bench;
    QApplication app(argc, argv);
    const bool query = argc > 1 && std::string(argv[1]) == "query";
    QWebEngineView view;
    int loads = 0;
    QObject::connect(&view, &QWebEngineView::loadFinished, [&] {
        if (!query) {
            report_loaded_and_quit();
        }
        if (++loads > 1) {
            print_report("shown", monotonic_micros());
            std::_Exit(0);
        }
        print_report("clicked", monotonic_micros());
        view.load(QUrl(QString::fromStdString(
            kesvane::api_request_address(kesvane::config(), "zhongtong", "1234567890"))));
    });
    view.resize(861, 591);
    view.load(
        QUrl(QString::fromStdString(kesvane::config().publisher_site_url + "/soft/welcome.html")));
    view.show();
    return QApplication::exec();
}
