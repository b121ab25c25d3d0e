// The About window: its control table, its information text and its
// creation step.
#pragma once

#include "base/form.h"

#include <QDialog>

class QLabel;

#include <span>
#include <string>

namespace kesvane {

std::span<const ControlSpec> about_window_controls();

// The text of `标签1`, GBK, lines ending with CR LF; `home_page` is the
// publisher's site it names.
std::string about_information_text(const std::string& home_page);

// A new About window, its title line already shown; the caller runs and
// deletes it.
QDialog* create_about_window(const std::string& home_page);

// Sets the title label `标签3` to the program's name and version, as in the
// main caption.
void show_about_title(QLabel* title);

} // namespace kesvane
