// The batch add window (文件 → 批量添加单号): the user pastes lines, reviews
// and corrects the numbers and couriers in a table, and 添加 saves them all
// with one store write, or none. Lines that cannot be read, and numbers
// saved already, are named and skipped. With a kuaidi100 account, numbers
// whose courier neither the line nor the number's shape gives are sent to
// the number recognition, one after another, off the GUI thread.
#pragma once

#include "query/batch/batch_lines.h"
#include "query/courier_suggester.h"
#include "tasks/task.h"

#include <QDialog>
#include <QTimer>

#include <string>
#include <vector>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;

namespace kesvane {

class Notices;
class SavedNumbers;

class BatchWindow : public QDialog {
    Q_OBJECT

public:
    // `saved` and `notices` outlive the window.
    BatchWindow(SavedNumbers& saved, Notices& notices, NumberRecognition recognition,
                QWidget* parent = nullptr);
    ~BatchWindow() override;

    struct Controls {
        QPlainTextEdit* paste;
        QTableWidget* table; // 单号, 快递公司, 备注
        QPlainTextEdit* skipped;
        QLabel* summary;
        QPushButton* add;
        QPushButton* close;
    };
    const Controls& controls() const { return controls_; }

    // Reads the paste box into the table now (it is read a moment after
    // each change anyway).
    void read_paste();
    // 添加.
    void add_all();

signals:
    // The records were written; `added` of them.
    void added(int added);

private:
    void show_lines(const BatchPaste& paste);
    void recognise();
    void show_summary();

    SavedNumbers& saved_;
    Notices& notices_;
    NumberRecognition recognition_;
    Controls controls_{};
    QTimer read_timer_;
    QString recognition_text_;
    int beyond_limit_ = 0;
    int problem_count_ = 0;
    Task recognition_task_;
    unsigned reading_ = 0; // a newer paste makes older recognition answers stale
};

} // namespace kesvane
