// The main window's controls, typed, taken once from what its table built.
// This is the one place that names them; everything else is handed the
// pointers it works on.
#pragma once

#include "base/form.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableView;
class QWidget;

namespace kesvane {

struct MainControls {
    QLineEdit* number;            // 单号
    QListWidget* couriers;        // 选择列表框1
    QPushButton* query;           // 快递查询
    QPushButton* stop;            // 停止按钮
    QPushButton* clear;           // 清空按钮
    QLineEdit* captcha;           // 验证码输入
    QLabel* captcha_picture;      // 验证码图片
    QPushButton* refresh_captcha; // 刷新验证码
    QTableView* saved_list;       // 超级列表框1
    QGroupBox* result_frame;      // 分组框2
    QWidget* pane_place;          // 互联网浏览器1, until the pane takes its place
    // The labels and frames whose captions name the controls beside them.
    QLabel* number_label;     // 标签1
    QGroupBox* captcha_frame; // 分组框1
    QLabel* couriers_label;   // 标签2
    QLabel* saved_list_label; // 标签7
};

// Every control of the main window's table, from what build_form made; a
// missing one stops the program.
MainControls take_window_controls(const FormControls& made);

} // namespace kesvane
