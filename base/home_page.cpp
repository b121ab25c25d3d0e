#include "base/home_page.h"

#include "config/config.h"
#include "text/qt_text.h"

#include <QDesktopServices>
#include <QUrl>

namespace kesvane {

void visit_home_page() {
    open_url(config().publisher_site_url);
}

void open_url(const std::string& url) {
    QDesktopServices::openUrl(QUrl(to_qstring(url), QUrl::TolerantMode));
}

} // namespace kesvane
