// Opening addresses in the desktop's default browser, and the publisher's
// home page.
#pragma once

#include <string>

namespace kesvane {

// Menu "访问主页(&V)" and the About window's button.
void visit_home_page();
// Opens `url` in the desktop's default browser.
void open_url(const std::string& url);

} // namespace kesvane
