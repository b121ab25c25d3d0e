#include "look/skins.h"

#include "base/notices.h"
#include "look/skin_blocks.h"
#include "look/skin_engine.h"

#include "text/gbk_codec.h"

namespace kesvane {

Skins::Skins(Notices& notices, std::function<void()> before_exit) {
    on_skin_engine_missing(
        [&notices, before_exit = std::move(before_exit)](const std::string& text) {
            notices.tell(text, gbk("Kesvane"), Tone::stop);
            if (before_exit) {
                before_exit();
            }
        });
}

Skins::~Skins() {
    on_skin_engine_missing({});
}

// Each item makes one call and ignores its result: the engine keeps the
// look as it was when it cannot use a block.

void Skins::choose_default() {
    skivra_detach();
}

void Skins::choose_red_china() {
    skivra_attach_res(skin_red_china, skin_red_china_size, skin_password, 0, 0, 0);
}

void Skins::choose_blocks() {
    skivra_attach_res(skin_blocks, skin_blocks_size, skin_password, 0, 0, 0);
}

} // namespace kesvane
