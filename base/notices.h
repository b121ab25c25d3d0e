// What the program tells the user and asks of them, as the subsystems see
// it. The windows hand a Notices to the subsystems they build, so that no
// subsystem opens a box of its own accord and tests can answer in its place.
#pragma once

#include <functional>
#include <string>

namespace kesvane {

// How a notice looks: its picture.
enum class Tone {
    plain,
    exclamation,
    information,
    stop,
};

class Notices {
public:
    virtual ~Notices() = default;

    // A notice the user closes before going on. Texts are GBK.
    virtual void tell(const std::string& text, const std::string& title, Tone tone) = 0;

    // A question with OK and Cancel; true only when OK was chosen.
    virtual bool ask(const std::string& text, const std::string& title, Tone tone) = 0;

    // A notice or question that blocks nothing: the windows keep taking
    // input while it is open. `done` runs on the GUI thread with the answer
    // (always true for a notice).
    virtual void tell_aside(const std::string& text, const std::string& title, Tone tone,
                            std::function<void()> done = {}) = 0;
    virtual void ask_aside(const std::string& text, const std::string& title, Tone tone,
                           std::function<void(bool ok)> done) = 0;
};

// The program's own: task-modal message boxes without an owner window, or
// the answers of the responder a test has installed (see message_box.h).
Notices& message_box_notices();

} // namespace kesvane
