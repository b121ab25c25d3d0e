/*
 * A find bar widget with a title, a words box, a drag note and a close button, plus a watcher that
 * turns the platform find key into a callback. Typing emits wordsChanged and shows the drag note
 * while the words are not empty. Esc in the box, or the close button, emits closeAsked. Both event
 * filters accept the ShortcutOverride for their key so that it arrives as a key press rather than
 * going to a shortcut, and they act only on that key press.
 */
#include "saved/find_bar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace kesvane {

FindBar::FindBar(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), drag_note_(new QLabel(this)) {
    setObjectName(QString::fromUtf8("查找栏"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(4);
    auto* title = new QLabel(QString::fromUtf8("查找："), this);
    title->setBuddy(edit_);
    edit_->setObjectName(QString::fromUtf8("查找框"));
    edit_->setAccessibleName(QString::fromUtf8("查找"));
    edit_->setPlaceholderText(QString::fromUtf8("单号、公司、备注或状态"));
    // The bar filters its own edit box, so it sees Esc before the line edit handles it.
    edit_->installEventFilter(this);
    drag_note_->setObjectName(QString::fromUtf8("查找提示"));
    drag_note_->setText(QString::fromUtf8("查找时不能拖动"));
    drag_note_->setToolTip(QString::fromUtf8("列表只显示找到的单号时，不能拖动单号调整顺序"));
    drag_note_->hide();
    auto* close = new QToolButton(this);
    close->setObjectName(QString::fromUtf8("关闭查找"));
    close->setText(QString::fromUtf8("×"));
    close->setAccessibleName(QString::fromUtf8("关闭查找"));
    close->setToolTip(QString::fromUtf8("关闭查找（Esc）"));
    close->setAutoRaise(true);
    // With NoFocus, clicking the close button does not take focus from the words box.
    close->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(title);
    layout->addWidget(edit_, 1);
    layout->addWidget(drag_note_);
    layout->addWidget(close);
    connect(edit_, &QLineEdit::textChanged, this, [this](const QString& words) {
        drag_note_->setVisible(!words.isEmpty());
        emit wordsChanged(words);
    });
    connect(close, &QToolButton::clicked, this, &FindBar::closeAsked);
}

void FindBar::focus_words() {
    edit_->setFocus(Qt::ShortcutFocusReason);
    edit_->selectAll();
}

// Only Esc in the edit box is handled. Other watched objects, event types and keys return false
// and go on unchanged.
bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched != edit_ ||
        (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)) {
        return false;
    }
    if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // Esc here closes the bar, whatever the window does with it
        // elsewhere.
        event->accept();
        return true;
    }
    emit closeAsked();
    return true;
}

FindKeyWatcher::FindKeyWatcher(QWidget* widget, std::function<void()> open)
    : QObject(widget), open_(std::move(open)) {
    widget->installEventFilter(this);
}

// The watched object is not checked; any ShortcutOverride or KeyPress that matches
// QKeySequence::Find reaches open_.
bool FindKeyWatcher::eventFilter(QObject*, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) {
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (!key->matches(QKeySequence::Find)) {
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        // The key comes here as a key press, not to a shortcut.
        event->accept();
        return true;
    }
    open_();
    return true;
}

} // namespace kesvane
