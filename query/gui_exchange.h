// Network exchanges that a handler waits for on the GUI thread. While one
// runs, the window keeps painting but takes no input and shows a busy
// pointer, and nothing else of the program runs: results other threads hand
// over and requests to close a window wait until the handler is over. Only
// the end of the program cuts in: closing the main window or SIGTERM/SIGINT
// ends the exchange at once, and the close or the signal is taken up as soon
// as the handler is over.
#pragma once

#include "net/web_request.h"

#include <functional>
#include <string>

class QWidget;

namespace kesvane {

// Held for the whole of a handler that waits for exchanges; holds nest. When
// the last one goes, what waited runs, in the order it arrived, from the
// event loop. GUI thread only.
class GuiHold {
public:
    GuiHold();
    ~GuiHold();
    GuiHold(const GuiHold&) = delete;
    GuiHold& operator=(const GuiHold&) = delete;
};

bool gui_held();

// Runs `action` now, or after the last GuiHold has gone. GUI thread only;
// this is how work handed over by worker threads is meant to reach the
// window.
void run_unheld(std::function<void()> action);

// Runs `exchange` on a helper thread with held_exchange_limits() and a
// cancel flag, and returns its result. The calling (GUI) thread waits for it,
// repainting and running timers, but taking no user input and no socket
// notifications. Once exchanges_abandoned(), it returns the empty text at
// once without starting anything.
std::string wait_for_exchange(std::function<std::string(const RequestControl&)> exchange);

// The limits every held exchange runs with: the program's own unless a test
// shortens them.
RequestControl& held_exchange_limits();

// True from an abandon_* call until the handler that was running then is over
// (for good after a signal): the handler then stops without showing or
// writing anything.
bool exchanges_abandoned();

// Closing `window` ends the program: a close that arrives while an exchange
// is waited for ends the exchange at once. GUI thread only.
void end_exchanges_when_closed(QWidget* window);

// Ends the exchanges of the handler under way: the main window is closing.
// GUI thread only.
void abandon_held_exchanges();

// The same from a SIGTERM or SIGINT handler; safe to call there. It lasts:
// the program is ending.
void abandon_exchanges_for_exit() noexcept;

} // namespace kesvane
