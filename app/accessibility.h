// Names and routes for screen readers: every control of the main window is
// reached by a name, and the saved list's popup menu without a mouse.
#pragma once

class QMenu;
class QWidget;

namespace kesvane {

struct MainControls;

// Gives the number box, the captcha box, the courier list, the saved list
// and the browser pane the text of the label beside each as their
// accessible name, names the saved list's popup menu, and opens that menu
// from the keyboard (the Menu key, Shift+F10) and from an accessibility
// tool's "show menu" request on the saved list.
void make_main_window_accessible(const MainControls& controls, QWidget* client,
                                 QMenu* saved_list_popup);

} // namespace kesvane
