// The minimal Qt WebEngine window that bench_first_frame measures Kesvane's
// welcome page and memory against: the same page in a bare view of the same
// size.
#include "bench/app/child_runs.h"
#include "config/config.h"

#include <QApplication>
#include <QWebEngineView>

#include <cstdlib>

int main(int argc, char** argv) {
    using namespace kesvane::bench;
    QApplication app(argc, argv);
    QWebEngineView view;
    QObject::connect(&view, &QWebEngineView::loadFinished, [] { report_loaded_and_quit(); });
    view.resize(861, 591);
    view.load(
        QUrl(QString::fromStdString(kesvane::config().publisher_site_url + "/soft/welcome.html")));
    view.show();
    return QApplication::exec();
}
