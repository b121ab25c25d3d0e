#include "accessibility.h"

#include "saved_list.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>

namespace kesvane {

namespace {

// Each control and the label or frame whose caption stands beside it.
// clang-format off
constexpr struct {
    const char* control;
    const char* label;
} kLabelledControls[] = {
    {"单号", "标签1"},
    {"验证码输入", "分组框1"},
    {"选择列表框1", "标签2"},
    {"超级列表框1", "标签7"},
    {"互联网浏览器1", "分组框2"},
};
// clang-format on

QString caption_of(const QWidget* label) {
    QString text;
    if (const auto* plain = qobject_cast<const QLabel*>(label)) {
        text = plain->text();
    } else if (const auto* frame = qobject_cast<const QGroupBox*>(label)) {
        text = frame->title();
    }
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QChar(0xFF1A)) || text.endsWith(QLatin1Char(':'))) {
        text.chop(1);
    }
    return text.trimmed();
}

// The mouse opens the popup on a right-button release, handled with the
// list's other mouse events; this takes the context-menu requests that come
// from anything else: the keyboard, or an accessibility tool.
class PopupWithoutMouse : public QObject {
public:
    PopupWithoutMouse(QTableWidget* list) : QObject(list), list_(list) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) {
            return false;
        }
        const auto* request = static_cast<QContextMenuEvent*>(event);
        if (request->reason() == QContextMenuEvent::Mouse) {
            return false;
        }
        QPoint at = list_->viewport()->rect().topLeft();
        if (QTableWidgetItem* item = list_->currentItem()) {
            at = list_->visualItemRect(item).center();
        }
        open_saved_list_popup(list_->viewport()->mapToGlobal(at));
        return true;
    }

private:
    QTableWidget* list_;
};

} // namespace

void make_main_window_accessible(QWidget* client, QMenu* saved_list_popup) {
    for (const auto& pair : kLabelledControls) {
        auto* control = client->findChild<QWidget*>(QString::fromUtf8(pair.control));
        auto* label = client->findChild<QWidget*>(QString::fromUtf8(pair.label));
        if (control != nullptr && label != nullptr) {
            control->setAccessibleName(caption_of(label));
        }
    }
    // Qt reads "查询(&C)" as "查询(C)"; the key is told apart, as the
    // button's shortcut, so the name is the caption alone.
    static const QRegularExpression mnemonic_suffix(QStringLiteral("\\(&.\\)$"));
    for (QPushButton* button : client->findChildren<QPushButton*>()) {
        if (button->text().contains(mnemonic_suffix)) {
            button->setAccessibleName(QString(button->text()).remove(mnemonic_suffix).trimmed());
        }
    }
    if (saved_list_popup != nullptr) {
        saved_list_popup->setAccessibleName(saved_list_popup->title());
        saved_list_popup->setWindowTitle(saved_list_popup->title());
    }
    if (auto* list = client->findChild<QTableWidget*>(QString::fromUtf8("超级列表框1"))) {
        auto* filter = new PopupWithoutMouse(list);
        list->installEventFilter(filter);
        list->viewport()->installEventFilter(filter);
    }
}

} // namespace kesvane
