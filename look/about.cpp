#include "look/about.h"

#include "look/about_window.h"
#include "base/notices.h"

#include "text/gbk_codec.h"

#include <memory>

namespace kesvane {

void open_about_window(const std::string& home_page) {
    const std::unique_ptr<QDialog> window(create_about_window(home_page));
    window->exec();
}

void show_help_message(Notices& notices) {
    notices.tell(gbk("这么简单的软件不用帮助吧……\r\n\r\n自己先摸索吧，有问题请到主页留言！"),
                 gbk("帮助"), Tone::plain);
}

} // namespace kesvane
