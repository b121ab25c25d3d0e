#include "saved/store/store_startup.h"

#include "saved/store/record_store.h"
#include "saved/store/store_file.h"
#include "saved/store/store_location.h"

#include "platform/file_access.h"
#include "text/gbk_codec.h"

namespace kesvane {

namespace {

std::string no_store_notice() {
    return gbk("无法保存单号：程序所在的文件夹不能写入，用户数据文件夹（$XDG_DATA_HOME/kesvane 或 "
               "~/.local/share/kesvane）也无法建立或写入，单号文件 Danhao.edb 无处存放。\n\n"
               "本次运行中不能添加、编辑或删除单号。");
}

// The file named, and that it was left as it is; what follows differs
// between start-up and a running program.
std::string unreadable_head(const std::string& path) {
    return gbk("单号文件无法读取：\n") + utf8_to_gbk(path) +
           gbk("\n\n该文件已损坏或不是单号文件。程序没有改动它，文件保持原样。");
}

std::string unreadable_notice(const std::string& path) {
    return unreadable_head(path) +
           gbk("\n\n本次运行中不能显示或保存单号；修复或移走该文件后再启动程序即可。");
}

bool something_at(const std::string& path) {
    return platform::presence_at(path) == platform::Presence::something;
}

} // namespace

std::string store_broke_notice(const std::string& path) {
    return unreadable_head(path) +
           gbk("\n\n列表中仍是此前读到的单号。该文件恢复正常后，列表会自动更新；在此之前不能"
               "添加、编辑或删除单号。");
}

StoreStartup prepare_store() {
    StoreStartup startup;
    startup.path = store_path();
    if (startup.path.empty()) {
        startup.notice = no_store_notice();
        return startup;
    }
    store_file::remove_stale_temporaries(startup.path);
    if (!create_store_if_missing(startup.path)) {
        startup.notice =
            something_at(startup.path) ? unreadable_notice(startup.path) : no_store_notice();
        return startup;
    }
    // Nothing may be open yet; a store left open would make the check fail.
    close_store();
    if (!open_store(startup.path)) {
        startup.notice = unreadable_notice(startup.path);
        return startup;
    }
    close_store();
    return startup;
}

} // namespace kesvane
