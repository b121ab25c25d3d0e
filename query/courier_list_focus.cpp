#include "query/courier_list_focus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMouseEvent>

namespace kesvane {

CourierListFocus::CourierListFocus(QListWidget* list)
    : QObject(list), list_(list), viewport_(list->viewport()) {
    list->installEventFilter(this);
    viewport_->installEventFilter(this);
}

bool CourierListFocus::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && watched == viewport_) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (QListWidgetItem* item = list_->itemAt(mouse->position().toPoint())) {
            list_->setCurrentItem(item);
        }
        return false;
    }
    if (watched != list_ || event->type() != QEvent::FocusIn || inside_) {
        return false;
    }
    const bool had_current = list_->currentIndex().isValid();
    inside_ = true;
    QCoreApplication::sendEvent(list_, event);
    inside_ = false;
    if (!had_current && list_->selectionModel() != nullptr) {
        list_->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    return true;
}

} // namespace kesvane
