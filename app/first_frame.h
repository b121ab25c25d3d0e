// Running something once a window's first frame is on screen.
#pragma once

#include <functional>

class QWidget;

namespace kesvane {

// Runs `action` once, from the event loop, right after `window` has painted
// its first frame (the first exposure of its native window has been
// handled). A window that is never exposed never runs it.
void after_first_frame(QWidget* window, std::function<void()> action);

} // namespace kesvane
