#include "saved/saved_list_events.h"

#include "saved/saved_numbers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

namespace kesvane {

SavedListEvents::SavedListEvents(QTableView* list, SavedNumbers& saved)
    : QObject(list), list_(list), viewport_(list->viewport()), saved_(saved) {
    list->installEventFilter(this);
    viewport_->installEventFilter(this);
    viewport_->setMouseTracking(true);
}

void SavedListEvents::pass_on(QEvent* event) {
    passing_on_ = true;
    QApplication::sendEvent(viewport_, event);
    passing_on_ = false;
}

bool SavedListEvents::eventFilter(QObject* watched, QEvent* event) {
    if (passing_on_) {
        return false;
    }
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            saved_.delete_selected();
        }
        return false;
    }
    if (watched != viewport_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            saved_.begin_row_drag();
        }
        return false;
    case QEvent::MouseMove:
        saved_.track_row_drag(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true; // the list's own drag-selection would fight the drag
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        pass_on(event);
        if (mouse->button() == Qt::LeftButton) {
            saved_.drop_dragged_row();
            saved_.choose_selected_row();
        } else if (mouse->button() == Qt::RightButton) {
            saved_.open_popup(mouse->globalPosition().toPoint());
        }
        return true;
    }
    case QEvent::MouseButtonDblClick:
        pass_on(event);
        saved_.open_edit_window();
        return true;
    default:
        return false;
    }
}

} // namespace kesvane
