/*
 * Fills the main window's MainControls from what build_form made, each member looked up by its
 * table name.
 */
#include "app/window_controls.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace kesvane {

MainControls take_window_controls(const FormControls& made) {
    // Members are set in declaration order, so each take must sit at its member's place in the
    // struct.
    return {
        made.take<QLineEdit>("单号"),         made.take<QListWidget>("选择列表框1"),
        made.take<QPushButton>("快递查询"),   made.take<QPushButton>("停止按钮"),
        made.take<QPushButton>("清空按钮"),   made.take<QLineEdit>("验证码输入"),
        made.take<QLabel>("验证码图片"),      made.take<QPushButton>("刷新验证码"),
        made.take<QTableView>("超级列表框1"), made.take<QGroupBox>("分组框2"),
        made.take<QWidget>("互联网浏览器1"),  made.take<QLabel>("标签1"),
        made.take<QGroupBox>("分组框1"),      made.take<QLabel>("标签2"),
        made.take<QLabel>("标签7"),
    };
}

} // namespace kesvane
