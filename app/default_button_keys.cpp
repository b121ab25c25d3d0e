#include "app/default_button_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>

namespace kesvane {

DefaultButtonKeys::DefaultButtonKeys(QPushButton* query, QPushButton* refresh, QObject* parent)
    : QObject(parent), query_(query), refresh_(refresh) {}

void DefaultButtonKeys::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool DefaultButtonKeys::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
        key->modifiers() != Qt::NoModifier) {
        return false;
    }
    QPushButton* target = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (target == nullptr) {
        for (QPushButton* candidate : {query_, refresh_}) {
            if (candidate->isDefault()) {
                target = candidate;
                break;
            }
        }
    }
    if (target != nullptr && target->isEnabled()) {
        target->click();
        return true;
    }
    return false;
}

} // namespace kesvane
