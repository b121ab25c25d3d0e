// The "皮肤(&S)" menu: the default look and the two built-in skins, applied
// through the skin engine.
#pragma once

#include <functional>

namespace kesvane {

class Notices;

class Skins {
public:
    // A skin engine that cannot be loaded ends the program: the notice is
    // shown, `before_exit` runs (the window's shutdown), and the process
    // ends.
    Skins(Notices& notices, std::function<void()> before_exit);
    ~Skins();
    Skins(const Skins&) = delete;
    Skins& operator=(const Skins&) = delete;

    void choose_default();
    void choose_red_china();
    void choose_blocks();
};

} // namespace kesvane
