/*
 * Builds the add and edit number windows from one table of control specs. build_form makes the
 * controls, and create_number_window picks out the number box, courier drop-down, note box and
 * confirm button by their names, so those names must match the table. The two layouts differ only
 * in the confirm button. The drop-down's popup keeps its own item drawing but each item is made
 * taller, and the note helpers convert line breaks and encoding between the box and the store.
 */
#include "saved/number_window.h"

#include "base/outer_size.h"
#include "text/qt_text.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

#include <array>

namespace kesvane {

namespace {

// Pixels added to the height of each drop-down item.
constexpr int kExtraItemHeight = 3;

// Draws the drop-down's items as its own delegate does, 3 pixels taller.
class TallerItems : public QAbstractItemDelegate {
public:
    // `base` is the popup's previous delegate; painting and sizing are forwarded to it, and it is
    // not deleted here.
    TallerItems(QAbstractItemDelegate* base, QObject* parent)
        : QAbstractItemDelegate(parent), base_(base) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        base_->paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return base_->sizeHint(option, index) + QSize(0, kExtraItemHeight);
    }

private:
    QAbstractItemDelegate* base_;
};

} // namespace

std::span<const ControlSpec> number_window_controls(NumberWindowKind kind) {
    // The names given first in each spec are the keys create_number_window takes the controls by,
    // so a name changed here must change there too.
    static const std::array<ControlSpec, 5> add_controls{{
        {"编辑框_单号", ControlKind::Edit, 7, 8, 152, 25, "", {}, 14, kTabStop | kCentred, 0, 20},
        {"组合框1",
         ControlKind::DropDown,
         175,
         8,
         88,
         20,
         "",
         // Not the check list's order: the names themselves are what is stored.
         {"中通", "天天", "申通",   "圆通",   "汇通",  "鑫飞鸿",   "中铁",     "亚风",
          "韵达", "速尔", "新邦",   "星辰",   "顺丰",  "快捷",     "TNT",      "DHL",
          "EMS",  "德邦", "宅急送", "飞康达", "FEDEX", "中国邮政", "广东邮政", "中邮物流"},
         12,
         kTabStop},
        {"编辑框_备注", ControlKind::MultiLineEdit, 7, 40, 256, 56, "备注", {}, 14, kTabStop},
        {"添加按钮",
         ControlKind::Button,
         132,
         104,
         64,
         24,
         "添加(&A)",
         {},
         0,
         kTabStop | kDefaultButton},
        {"取消单号保存", ControlKind::Button, 200, 104, 64, 24, "取消(&C)", {}, 0, kTabStop},
    }};
    // Copies entries 0, 1, 2 and 4 of the add layout, so only the confirm button differs: same
    // place and size, named 编辑按钮 with caption 编辑(&E).
    static const std::array<ControlSpec, 5> edit_controls{{
        add_controls[0],
        add_controls[1],
        add_controls[2],
        {"编辑按钮",
         ControlKind::Button,
         132,
         104,
         64,
         24,
         "编辑(&E)",
         {},
         0,
         kTabStop | kDefaultButton},
        add_controls[4],
    }};
    // Both arrays are function statics, so the returned span stays valid for the rest of the
    // program.
    return kind == NumberWindowKind::Add ? std::span<const ControlSpec>(add_controls)
                                         : std::span<const ControlSpec>(edit_controls);
}

QDialog* create_number_window(NumberWindowKind kind, NumberWindowControls& controls) {
    // The window has no parent, so the caller deletes it. CustomizeWindowHint with only these
    // hints gives a title bar, system menu and close button, without minimise or maximise buttons.
    auto* window = new QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    const bool add = kind == NumberWindowKind::Add;
    window->setObjectName(add ? QStringLiteral("add_window") : QStringLiteral("edit_window"));
    window->setWindowTitle(QString::fromUtf8(add ? "添加快递单号" : "编辑快递单号"));
    window->setWindowIcon(QIcon(QStringLiteral(":/kesvane/kesvane-128.png")));
    // Application modality blocks input to every other window while this one is open.
    window->setWindowModality(Qt::ApplicationModal);
    // Keeps the outer size fixed at kNumberWindowWidth × kNumberWindowHeight.
    new OuterSizeKeeper(window, QSize(kNumberWindowWidth, kNumberWindowHeight),
                        OuterSizeKeeper::Resizing::Fixed);
    const FormControls made = build_form(window, number_window_controls(kind));
    // Each take looks up a control by its table name; the add window takes 添加按钮 and the edit
    // window 编辑按钮.
    controls = {made.take<QLineEdit>("编辑框_单号"), made.take<QComboBox>("组合框1"),
                made.take<QPlainTextEdit>("编辑框_备注"),
                made.take<QPushButton>(add ? "添加按钮" : "编辑按钮")};

    QAbstractItemView* popup = controls.courier->view();
    // The new delegate is parented to the popup and wraps whatever delegate the popup had before.
    popup->setItemDelegate(new TallerItems(popup->itemDelegate(), popup));

    // Only cancel is wired here, to reject; the confirm button is left to the caller.
    QObject::connect(made.take<QPushButton>("取消单号保存"), &QPushButton::clicked, window,
                     &QDialog::reject);

    // Centres the window on the primary screen's available area by subtracting half its fixed size
    // (138, 83); without a primary screen the window keeps its default place.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        window->move(screen->availableGeometry().center() -
                     QPoint(kNumberWindowWidth / 2, kNumberWindowHeight / 2));
    }
    controls.number->setFocus();
    return window;
}

// Example: "a\nb" becomes "a\r\nb" before to_local converts it to the stored encoding.
std::string note_for_store(const QString& shown) {
    QString text = shown;
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return to_local(text);
}

// The reverse of note_for_store: CR LF pairs become LF, while a lone CR stays as it is.
QString note_for_box(const std::string& stored) {
    QString text = to_qstring(stored);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace kesvane
