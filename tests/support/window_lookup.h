// Looking up a window's controls and menu items by the names and texts of
// their tables, for tests that walk those tables. The program itself never
// looks up by name: it holds typed pointers.
#pragma once

#include "app/main_window.h"

#include <QAction>
#include <QObject>
#include <QString>

#include <cstring>

namespace kesvane::testing {

// A control of `window` by its object name; nullptr when there is none.
template <class T> T* find_control(const QObject* window, const char* name) {
    return window->findChild<T*>(QString::fromUtf8(name));
}

// The menu item whose text (UTF-8, as in the menu table) is `text`: an item
// that runs something before a menu of the same text. nullptr when none.
inline QAction* menu_item(const MainWindow& window, const char* text) {
    const auto items = main_window_menus();
    QAction* menu_of_that_text = nullptr;
    for (size_t row = 0; row < items.size(); ++row) {
        if (std::strcmp(items[row].text, text) != 0) {
            continue;
        }
        const bool is_menu = row + 1 < items.size() && items[row + 1].level > items[row].level;
        if (!is_menu) {
            return window.menu_table_action(row);
        }
        if (menu_of_that_text == nullptr) {
            menu_of_that_text = window.menu_table_action(row);
        }
    }
    return menu_of_that_text;
}

} // namespace kesvane::testing
