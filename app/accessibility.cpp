#include "app/accessibility.h"

#include "app/window_controls.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

namespace kesvane {

namespace {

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
    Q_OBJECT

public:
    PopupWithoutMouse(QTableView* list, QMenu* popup) : QObject(list), list_(list), popup_(popup) {}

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
        if (const QModelIndex current = list_->currentIndex(); current.isValid()) {
            at = list_->visualRect(current).center();
        }
        popup_->popup(list_->viewport()->mapToGlobal(at));
        return true;
    }

private:
    QTableView* list_;
    QMenu* popup_;
};

} // namespace

void make_main_window_accessible(const MainControls& controls, QWidget* client,
                                 QMenu* saved_list_popup) {
    // Each control and the label or frame whose caption stands beside it.
    const std::pair<QWidget*, QWidget*> labelled[] = {
        {controls.number, controls.number_label},
        {controls.captcha, controls.captcha_frame},
        {controls.couriers, controls.couriers_label},
        {controls.saved_list, controls.saved_list_label},
        {controls.pane_place, controls.result_frame},
    };
    for (const auto& [control, label] : labelled) {
        control->setAccessibleName(caption_of(label));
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
    if (saved_list_popup != nullptr) {
        QTableView* list = controls.saved_list;
        auto* filter = new PopupWithoutMouse(list, saved_list_popup);
        list->installEventFilter(filter);
        list->viewport()->installEventFilter(filter);
    }
}

} // namespace kesvane

#include "accessibility.moc"
