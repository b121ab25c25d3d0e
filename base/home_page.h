// Opening addresses in the desktop's default browser, and the publisher's
// home page.
#pragma once

#include <string>

namespace kesvane {

// Menu "访问主页(&V)" and the About window's button: `home_page` is the
// publisher's site (publisher_site_url).
void visit_home_page(const std::string& home_page);
// Opens `url` in the desktop's default browser.
void open_url(const std::string& url);

} // namespace kesvane
