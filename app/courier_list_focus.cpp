#include "courier_list_focus.h"

#include <QCoreApplication>
#include <QEvent>
#include <QItemSelectionModel>
#include <QListWidget>

namespace kesvane {

CourierListFocus::CourierListFocus(QListWidget* list) : QObject(list), list_(list) {
    list->installEventFilter(this);
}

bool CourierListFocus::eventFilter(QObject* watched, QEvent* event) {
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
