// The main window as data: frame, controls and menus.
#pragma once

#include "base/form.h"

#include <span>

namespace kesvane {

inline constexpr int kMainWindowWidth = 861;
inline constexpr int kMainWindowHeight = 591;
inline constexpr int kStatusCreditWidth = 100;

std::span<const ControlSpec> main_window_controls();

struct PaneLayout {
    int pane_width;
    int pane_height;
    int group_width;
    int group_height;
};

// The result area for an outer window size of width x height.
PaneLayout layout_for_window_size(int width, int height);

enum class MenuHandler {
    None,
    AddNumber,
    ExportNumbers,
    ImportNumbers,
    BatchAdd,
    EditNumber,
    DeleteNumber,
    DeleteAll,
    Query,
    Taobao,
    ToggleAutoSave,
    Settings,
    DefaultSkin,
    SkinRedChina,
    SkinBlocks,
    Exit,
    Print,
    PrintPreview,
    PageSetup,
    HelpMessage,
    HomePage,
    CheckUpdate,
    About,
    RefreshStates,
    ShowLastResult,
    Find,
    ShowSetAside,
};

inline constexpr int kMenuHandlerCount = static_cast<int>(MenuHandler::ShowSetAside) + 1;

struct MenuItemSpec {
    const char* text; // UTF-8
    int level;        // 0 = menu bar entry
    MenuHandler handler;
    bool hidden = false;
    bool checked = false;
    const char* hint = nullptr; // shown after a tab, not a shortcut
};

std::span<const MenuItemSpec> main_window_menus();

// Fixed text of the status bar's first part.
const char* status_credit_text();

} // namespace kesvane
