// The main window's menus: built from the menu table, and what each item
// does. The items only call the window's subsystems.
#include "app/main_window.h"

#include "app/settings/settings_holder.h"
#include "look/about.h"
#include "look/skins.h"
#include "query/query_desk.h"
#include "query/update_check.h"
#include "saved/parcel_follower.h"
#include "saved/saved_numbers.h"

#include "base/home_page.h"
#include "base/program_values.h"

#include "text/gbk_codec.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

namespace kesvane {

// The array has one slot per handler, so any enum value indexes it. A slot stays nullptr when no
// leaf row uses that handler. The None slot holds the first leaf without a handler, "取消"; menu
// rows never fill a slot.
QAction* MainWindow::menu_action(MenuHandler handler) const {
    return menu_actions_[static_cast<size_t>(handler)];
}

// Each table row pushes exactly one action, whether it is a menu or a leaf, so `row` lines up with
// the table's index.
QAction* MainWindow::menu_table_action(size_t row) const {
    return row < menu_table_actions_.size() ? menu_table_actions_[row] : nullptr;
}

void MainWindow::build_menus() {
    // parents[L] is the latest menu opened at level L. Levels run from 0 to 2, hence three slots,
    // and a leaf at level L is added to parents[L - 1].
    QMenu* parents[3] = {nullptr, nullptr, nullptr};
    const auto items = main_window_menus();
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItemSpec& item = items[i];
        const QString text = QString::fromUtf8(item.text);
        // For example, "皮肤(&S)" at level 1 is followed by "默认皮肤" at level 2, so it becomes a
        // submenu; "退出(&X)" at level 1 is followed by the level-0 "打印(&P)", so it is a plain item.
        const bool has_children = i + 1 < items.size() && items[i + 1].level > item.level;
        if (has_children) {
            QMenu* menu = nullptr;
            if (item.level == 0) {
                // The hidden menu is parented to the window so it is owned and destroyed with it,
                // but it never appears in the menu bar.
                menu = item.hidden ? new QMenu(text, this) : menuBar()->addMenu(text);
                if (item.hidden) {
                    saved_list_popup_ = menu;
                }
            } else {
                menu = parents[item.level - 1]->addMenu(text);
            }
            menu->setObjectName(text);
            parents[item.level] = menu;
            menu_table_actions_.push_back(menu->menuAction());
            continue;
        }
        QString shown = text;
        if (item.hint != nullptr) {
            // Shown as a hint only; the key itself is the list's business.
            shown += QLatin1Char('\t') + QString::fromUtf8(item.hint);
        }
        QAction* action = parents[item.level - 1]->addAction(shown);
        menu_table_actions_.push_back(action);
        // Limits any shortcut on the action to when its widget has focus, so a key never fires
        // window-wide from a menu item. The hint text itself sets no shortcut.
        action->setShortcutContext(Qt::WidgetShortcut);
        if (item.checked) {
            action->setCheckable(true);
            action->setChecked(true);
        }
        const MenuHandler handler = item.handler;
        // The first row wins: the popup's "添加单号" and "刷新状态" take the slots ahead of the File
        // menu's rows for the same handlers.
        QAction*& slot = menu_actions_[static_cast<size_t>(handler)];
        if (slot == nullptr) {
            slot = action;
        }
        connect(action, &QAction::triggered, this, [this, action, handler] {
            // Qt flips a checkable item's mark before this runs; the handler
            // owns the mark, so the flip is taken back first.
            if (action->isCheckable()) {
                action->setChecked(!action->isChecked());
            }
            run_menu(handler);
        });
    }
}

// Each handler maps to a single subsystem call or one of the window's own openers. None does
// nothing, which covers menu rows and "取消".
void MainWindow::run_menu(MenuHandler handler) {
    switch (handler) {
    case MenuHandler::None:
        break;
    case MenuHandler::AddNumber:
        saved_numbers_->open_add_window();
        break;
    case MenuHandler::ExportNumbers:
        saved_numbers_->export_numbers();
        break;
    case MenuHandler::ImportNumbers:
        saved_numbers_->import_numbers();
        break;
    case MenuHandler::BatchAdd:
        open_batch_window();
        break;
    case MenuHandler::EditNumber:
        saved_numbers_->open_edit_window();
        break;
    case MenuHandler::DeleteNumber:
        saved_numbers_->delete_selected();
        break;
    case MenuHandler::DeleteAll:
        saved_numbers_->clear_all();
        break;
    case MenuHandler::Query:
        query_desk_->run_query_from_menu();
        break;
    case MenuHandler::Taobao:
        query_desk_->open_taobao_orders();
        break;
    case MenuHandler::ToggleAutoSave:
        saved_numbers_->toggle_auto_save();
        break;
    case MenuHandler::DefaultSkin:
        skins_->choose_default();
        break;
    case MenuHandler::SkinRedChina:
        skins_->choose_red_china();
        break;
    case MenuHandler::SkinBlocks:
        skins_->choose_blocks();
        break;
    case MenuHandler::Exit:
        // Runs the shutdown sequence before leaving the event loop. Because the sequence runs only
        // once, deleting the window afterwards does not run it again.
        shut_down();
        QApplication::exit(0);
        break;
    case MenuHandler::Print:
        pane_->command(kCommandPrint);
        break;
    case MenuHandler::PrintPreview:
        pane_->command(kCommandPrintPreview);
        break;
    case MenuHandler::PageSetup:
        pane_->command(kCommandPageSetup);
        break;
    case MenuHandler::HelpMessage:
        show_help_message(notices_);
        break;
    case MenuHandler::HomePage:
        visit_home_page(settings_->settings().text.publisher_site_url);
        break;
    case MenuHandler::CheckUpdate: {
        Notices& notices = notices_;
        const Config& sites = settings_->settings().text;
        // The site address is copied into the callback, so the answer uses the address in force
        // when the check started, even if it arrives after this function has returned.
        query_desk_->check_for_update(current_version, [&notices, home = sites.publisher_site_url](
                                                           const Outcome<VersionVerdict>& answer) {
            tell_update_verdict(answer, notices, home);
        });
        break;
    }
    case MenuHandler::About:
        open_about_window(settings_->settings().text.publisher_site_url);
        break;
    case MenuHandler::RefreshStates:
        follower_->refresh_all();
        break;
    case MenuHandler::ShowLastResult: {
        const int row = saved_numbers_->selected_row();
        // A negative row means nothing is selected, so the user gets a notice instead of a
        // history.
        if (row < 0) {
            notices_.tell(gbk("请先选择一个单号。"), gbk("查看上次结果"), Tone::information);
        } else {
            follower_->show_history(row);
        }
        break;
    }
    case MenuHandler::Settings:
        open_settings_window();
        break;
    case MenuHandler::Find:
        saved_numbers_->open_find_bar();
        break;
    case MenuHandler::ShowSetAside: {
        // The mark on the handler's first item is flipped here, and its new state is handed on.
        // The triggered lambda has already undone Qt's own flip on checkable items, so this is the
        // only change to the mark.
        QAction* item = menu_action(MenuHandler::ShowSetAside);
        item->setChecked(!item->isChecked());
        saved_numbers_->show_set_aside(item->isChecked());
        break;
    }
    }
}

} // namespace kesvane
