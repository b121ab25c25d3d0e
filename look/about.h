// The About window and the help message.
#pragma once

#include <string>

namespace kesvane {

class Notices;

// Menu "关于(&A)": the About window, modal, naming `home_page`.
void open_about_window(const std::string& home_page);
// Menu "帮助文件(&H)".
void show_help_message(Notices& notices);

} // namespace kesvane
