/*
 * Opens addresses in the desktop's default browser; visiting the home page means opening its
 * address.
 */
#include "base/home_page.h"

#include "text/qt_text.h"

#include <QDesktopServices>
#include <QUrl>

namespace kesvane {

void visit_home_page(const std::string& home_page) {
    open_url(home_page);
}

void open_url(const std::string& url) {
    QDesktopServices::openUrl(QUrl(to_qstring(url), QUrl::TolerantMode));
}

} // namespace kesvane
