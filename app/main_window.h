// The main window: built from its control and menu tables. It owns the
// subsystems that work on its controls (the query form, the saved numbers,
// the skins), hands each the controls it uses, and is the one place that
// connects them to one another and to the menus.
#pragma once

#include "app/main_window_layout.h"
#include "app/window_controls.h"
#include "base/notices.h"
#include "base/result_pane.h"

#include <QMainWindow>

#include <array>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QShortcut;

namespace kesvane {

class CourierSuggester;
class DesktopNotifier;
class ParcelFollower;
class QueryDesk;
class SavedNumbers;
class Skins;
class SecretKeyStore;
class SettingsHolder;
class TrayKeeper;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    // Builds the window and runs the start-up sequence. Tests pass a
    // recording pane in place of the browser, and may pass their own
    // notices.
    explicit MainWindow(std::unique_ptr<ResultPane> pane, Notices& notices = message_box_notices());
    ~MainWindow() override;

    ResultPane& pane() { return *pane_; }
    const MainControls& controls() const { return controls_; }
    QueryDesk& query_desk() { return *query_desk_; }
    CourierSuggester& courier_suggester() { return *courier_suggester_; }
    SavedNumbers& saved_numbers() { return *saved_numbers_; }
    Skins& skins() { return *skins_; }
    ParcelFollower& parcel_follower() { return *follower_; }
    SettingsHolder& settings() { return *settings_; }
    TrayKeeper& tray() { return *tray_; }

    // The hidden "保存列表" menu, opened as the saved list's popup.
    QMenu* saved_list_popup() const { return saved_list_popup_; }
    // The menu item that runs `handler`; the first, where two items do.
    QAction* menu_action(MenuHandler handler) const;
    // The action made for row `row` of the menu table (a menu's own action
    // for a menu); nullptr past the table.
    QAction* menu_table_action(size_t row) const;
    // Writes part `index` (0 or 1) of the status bar.
    void set_status_text(int index, const QString& text);
    QString status_text(int index) const;

    // Runs the shutdown sequence once; closing, Exit and SIGTERM all end here.
    void shut_down();
    // A notification's default action: the window comes up with the
    // parcel's row selected and its stored history in the pane.
    void open_noticed_parcel(const QString& parcel);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build_status_bar();
    void build_menus();
    void run_menu(MenuHandler handler);
    void connect_subsystems();
    void start_up();
    void connect_follower();
    void connect_settings();
    // 刷新状态, F5, 查看上次结果, 查找… and 显示已签收 are there only with an
    // account: without one the items leave their menus altogether (Ctrl+F
    // still finds).
    void show_follow_items(bool shown);
    // The notification area's icon, and the window brought up again.
    void connect_tray();
    void bring_up();
    void open_settings_window();
    void open_batch_window();
    void read_secret_key_when_needed();

    std::unique_ptr<ResultPane> pane_;
    Notices& notices_;
    std::unique_ptr<SettingsHolder> settings_;
    MainControls controls_{};
    std::unique_ptr<QueryDesk> query_desk_;
    std::unique_ptr<CourierSuggester> courier_suggester_;
    std::unique_ptr<SavedNumbers> saved_numbers_;
    std::unique_ptr<Skins> skins_;
    std::unique_ptr<ParcelFollower> follower_;
    DesktopNotifier* notifier_ = nullptr;
    TrayKeeper* tray_ = nullptr;
    // Each follow-up item in each menu it belongs to, with the menu's items
    // in their first order, so that an item that comes back takes its place.
    struct FollowItem {
        QAction* action;
        QMenu* menu;
        QList<QAction*> order;
    };
    std::vector<FollowItem> follow_items_;
    QShortcut* refresh_key_ = nullptr;
    std::unique_ptr<SecretKeyStore> secret_store_;
    QMenu* saved_list_popup_ = nullptr;
    std::array<QAction*, kMenuHandlerCount> menu_actions_{};
    std::vector<QAction*> menu_table_actions_;
    std::array<QLabel*, 2> status_parts_{};
    bool shut_down_ = false;
    // The status bar shows that the original road failed.
    bool road_trouble_shown_ = false;
};

} // namespace kesvane
