/*
 * Implements Notices with the boxes of message_box.h. Each tone maps to box flags, and the asks
 * add Cancel; one static instance serves every caller.
 */
#include "base/notices.h"

#include "base/message_box.h"

namespace kesvane {

namespace {

// The box flags of each look, with OK alone or with OK and Cancel. The
// boxes and the tests' responder speak in these.
int box_flags(Tone tone, bool with_cancel) {
    // A low bit of 1 means OK and Cancel. For example, an exclamation question gives 0x31, which
    // is 49.
    const int buttons = with_cancel ? 1 : 0;
    switch (tone) {
    case Tone::plain:
        return buttons;
    case Tone::exclamation:
        return 0x30 | buttons;
    case Tone::information:
        return 0x40 | buttons;
    case Tone::stop:
        return 0x10 | buttons;
    }
    // Reached only for a value outside Tone's four; it gets no picture.
    return buttons;
}

class MessageBoxNotices : public Notices {
public:
    void tell(const std::string& text, const std::string& title, Tone tone) override {
        message_box(text, title, box_flags(tone, false));
    }

    bool ask(const std::string& text, const std::string& title, Tone tone) override {
        return message_box(text, title, box_flags(tone, true));
    }

    // The modeless box's answer is dropped, because a notice reports only that it was closed.
    void tell_aside(const std::string& text, const std::string& title, Tone tone,
                    std::function<void()> done) override {
        message_box_modeless(text, title, box_flags(tone, false), [done](bool) {
            if (done) {
                done();
            }
        });
    }

    void ask_aside(const std::string& text, const std::string& title, Tone tone,
                   std::function<void(bool ok)> done) override {
        message_box_modeless(text, title, box_flags(tone, true), std::move(done));
    }
};

} // namespace

Notices& message_box_notices() {
    static MessageBoxNotices notices;
    return notices;
}

} // namespace kesvane
