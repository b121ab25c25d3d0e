// The find bar under the saved list: the words to find, a word that rows
// cannot be dragged while a find narrows them, and a button that closes it.
// Esc in the bar closes it too.
#pragma once

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace kesvane {

class FindBar : public QWidget {
    Q_OBJECT

public:
    explicit FindBar(QWidget* parent = nullptr);

    QLineEdit* edit() const { return edit_; }
    QLabel* drag_note() const { return drag_note_; }
    // Takes the focus with the words selected, ready to be typed over.
    void focus_words();

    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void wordsChanged(const QString& words);
    void closeAsked();

private:
    QLineEdit* edit_;
    QLabel* drag_note_;
};

// Ctrl+F (the platform's find key) in `widget` calls `open`, whatever the
// widget itself would make of the key: an edit box under X11 takes Ctrl+F
// for a cursor move before any shortcut sees it. Owned by `widget`.
class FindKeyWatcher : public QObject {
    Q_OBJECT

public:
    FindKeyWatcher(QWidget* widget, std::function<void()> open);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> open_;
};

} // namespace kesvane
