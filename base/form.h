// Windows are described as tables of named controls; build_form creates
// them and hands back what it made, from which each window fills its struct
// of typed controls once.
#pragma once

#include <QString>
#include <QWidget>

#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class QLabel;

namespace kesvane {

enum class ControlKind {
    Label,
    Edit,          // single-line edit box
    MultiLineEdit, // multi-line edit box without scroll bars
    GroupBox,
    PictureBox,
    Button,
    CheckList,   // list of items with a check box each
    ListView,    // report view: columns, header, full-row selection, grid
    DropDown,    // non-editable drop-down list
    Placeholder, // an empty area that a component fills later (the browser pane)
};

enum ControlOption : unsigned {
    kNone = 0,
    kTabStop = 1u << 0,
    kDefaultButton = 1u << 1,
    kUpperCase = 1u << 2,     // letters typed or pasted become capitals
    kCentred = 1u << 3,       // text centred
    kKeepSelection = 1u << 4, // selection stays visible without the focus
};

struct ControlSpec {
    const char* name; // object name, as the handlers address the control
    ControlKind kind;
    int left;
    int top;
    int width;
    int height;
    const char* text = "";            // caption or initial text, UTF-8
    std::vector<const char*> items{}; // check-list, drop-down items or list columns
    int font_pixels = 0;              // character height of the 宋体 font; 0 = default GUI font
    unsigned options = kNone;
    int max_chars = 0;                // edit boxes: at most this many characters (0 = no limit)
    int max_gbk_bytes = 0;            // edit boxes: at most this many GBK bytes (0 = no limit)
    std::vector<int> column_widths{}; // list views
};

// The controls build_form made, by their names in the table.
class FormControls {
public:
    void add(std::string_view name, QWidget* widget) { made_.emplace_back(name, widget); }

    // The control named `name`, of type T. A window asks only for controls
    // of its own table: a name that is missing or of another type is a
    // fault of the program, which stops there, loudly.
    template <class T> T* take(std::string_view name) const {
        T* typed = qobject_cast<T*>(find(name));
        if (typed == nullptr) {
            missing(name);
        }
        return typed;
    }

private:
    QWidget* find(std::string_view name) const;
    [[noreturn]] static void missing(std::string_view name);
    std::vector<std::pair<std::string_view, QWidget*>> made_;
};

// Creates the controls on `client` (positions are client-area pixels), in
// table order, with group boxes kept below the controls placed on them.
// Tab order follows the table among the tab-stop controls.
FormControls build_form(QWidget* client, std::span<const ControlSpec> controls);

// The 宋体 family where the system has it, else an installed CJK font.
QString song_font_family();

// Makes the label's font smaller, a pixel at a time, until its one-line text
// fits its width; a text that fits already keeps the font.
void fit_text_to_width(QLabel* label);

} // namespace kesvane
