// The About window and the help message.
#pragma once

namespace kesvane {

class Notices;

// Menu "关于(&A)": the About window, modal.
void open_about_window();
// Menu "帮助文件(&H)".
void show_help_message(Notices& notices);

} // namespace kesvane
