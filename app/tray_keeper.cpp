#include "app/tray_keeper.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace kesvane {

TrayKeeper::TrayKeeper(const QIcon& icon, QObject* parent)
    : QObject(parent), icon_(new QSystemTrayIcon(icon, this)), menu_(new QMenu) {
    menu_->setObjectName(QStringLiteral("tray_menu"));
    icon_->setToolTip(QStringLiteral("Kesvane"));
    connect(menu_->addAction(QString::fromUtf8("显示窗口")), &QAction::triggered, this,
            &TrayKeeper::showWindow);
    refresh_ = menu_->addAction(QString::fromUtf8("刷新状态"));
    connect(refresh_, &QAction::triggered, this, &TrayKeeper::refresh);
    menu_->addSeparator();
    connect(menu_->addAction(QString::fromUtf8("退出")), &QAction::triggered, this,
            &TrayKeeper::quit);
    icon_->setContextMenu(menu_);
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    emit showWindow();
                }
            });
}

TrayKeeper::~TrayKeeper() {
    // A context menu has no parent to take it along.
    delete menu_;
}

void TrayKeeper::apply_settings(const FollowSettings& follow) {
    wanted_ = follow.auto_refresh && follow.keep_in_tray;
    const bool shown = keeps_running();
    icon_->setVisible(shown);
    // While the icon holds the program, a window closed last (a box shown
    // while the main window is hidden) must not end it. Left alone otherwise.
    if (shown != holding_) {
        holding_ = shown;
        QApplication::setQuitOnLastWindowClosed(!shown);
    }
}

bool TrayKeeper::keeps_running() const {
    return wanted_ && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayKeeper::set_refresh_available(bool available) {
    refresh_->setEnabled(available);
}

} // namespace kesvane
