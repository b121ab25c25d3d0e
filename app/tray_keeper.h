// Keeping on in the notification area: with automatic refresh and the
// setting 关闭窗口后在通知区域继续刷新 on, and where the desktop has a
// notification area, the program shows an icon there, and closing the main
// window only hides it; the refresh goes on and notifications still come.
// The icon's menu offers 显示窗口, 刷新状态 and 退出; a click on the icon
// shows the window.
#pragma once

#include "config/settings.h"

#include <QObject>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace kesvane {

class TrayKeeper : public QObject {
    Q_OBJECT

public:
    explicit TrayKeeper(const QIcon& icon, QObject* parent = nullptr);
    ~TrayKeeper() override;

    // The settings in force decide whether the icon is there.
    void apply_settings(const FollowSettings& follow);
    // Whether closing the window leaves the program in the notification area.
    bool keeps_running() const;
    // 刷新状态 works only where a refresh can run (with an account).
    void set_refresh_available(bool available);

    QSystemTrayIcon* icon() const { return icon_; }
    QMenu* menu() const { return menu_; }

signals:
    void showWindow();
    void refresh();
    void quit();

private:
    QSystemTrayIcon* icon_;
    QMenu* menu_;
    QAction* refresh_;
    bool wanted_ = false;
    bool holding_ = false; // the program stays when its last window closes
};

} // namespace kesvane
