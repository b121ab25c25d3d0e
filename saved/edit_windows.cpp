// The add and edit windows of the saved numbers.
#include "saved/saved_numbers.h"

#include "saved/number_window.h"
#include "saved/saved_rows.h"

#include "saved/store/record_store.h"
#include "saved/store/store_location.h"

#include "text/gbk_codec.h"
#include "text/gbk_text.h"
#include "text/qt_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>

namespace kesvane {

namespace {

// The bytes read from the record for the edit window; a box whose text the
// user left as it was shown gives them back unchanged, even where they are
// no valid GBK (a field cut inside a two-byte character).
struct ShownRecord {
    std::string number;
    std::string note;
};

std::string number_to_save(const NumberWindowControls& controls, const ShownRecord& shown) {
    const QString text = controls.number->text();
    return text == to_qstring(shown.number) ? shown.number : to_local(text);
}

std::string note_to_save(const NumberWindowControls& controls, const ShownRecord& shown) {
    const QString text = controls.note->toPlainText();
    return text == note_for_box(shown.note) ? shown.note : note_for_store(text);
}

// The edit window's creation step: its boxes from record `record_number`.
ShownRecord load_edit_fields(const NumberWindowControls& controls, int record_number) {
    static_cast<void>(open_store(store_path()));
    // A record that is not there (the store could not be opened, or holds
    // fewer records than the list) shows as empty rather than as another
    // record.
    const bool found = count_records() >= record_number && go_to_record(record_number);
    const TrackingRecord record = found ? read_record() : TrackingRecord{};
    controls.number->setText(to_qstring(record.number));
    controls.note->setPlainText(note_for_box(record.note));
    QComboBox* couriers = controls.courier;
    for (int item = 0; item < couriers->count(); ++item) {
        if (starts_with_text(to_local(couriers->itemText(item)), record.company)) {
            couriers->setCurrentIndex(item);
            break;
        }
    }
    return {record.number, record.note};
}

} // namespace

void SavedNumbers::run_number_window(QDialog* window) {
    const std::unique_ptr<QDialog> owned(window);
    shown_window_ = window;
    window->exec();
    shown_window_ = nullptr;
}

void SavedNumbers::open_add_window() {
    NumberWindowControls controls{};
    QDialog* window = create_number_window(NumberWindowKind::Add, controls);
    connect(controls.confirm, &QPushButton::clicked, window, [this, controls] {
        QLineEdit* number = controls.number;
        QPlainTextEdit* note = controls.note;
        if (number->text().isEmpty()) {
            notices_.tell(gbk("请输入单号！"), gbk("提示"), Tone::exclamation);
            number->setFocus();
            return;
        }
        // Every step must succeed: a record whose fields were not all
        // written is no success, whichever write failed. Every step is
        // tried all the same, as before.
        Done saved = open_store(store_path());
        if (!saved && saved.failure().kind == FailureKind::refused) {
            saved = {}; // open already: the steps below use the open store
        }
        for (Done step :
             {append_blank(), write_field(number_field(), trim_blanks(to_local(number->text()))),
              write_field(company_field(), to_local(controls.courier->currentText())),
              write_field(note_field(), note_for_store(note->toPlainText()))}) {
            if (saved && !step) {
                saved = std::move(step);
            }
        }
        if (saved) {
            notices_.tell(gbk("添加成功！"), gbk("添加成功"), Tone::information);
        } else {
            log_store_failure("adding a number", saved.failure());
            notices_.tell(gbk("添加失败！"), gbk("添加失败"), Tone::information);
        }
        number->clear();
        note->clear();
        number->setFocus();
        reload();
    });
    run_number_window(window);
}

void SavedNumbers::open_edit_window() {
    const int row = selected_saved_row(controls_.list);
    if (row < 0) {
        notices_.tell(gbk("请选择想要编辑的单号"), gbk("提示"), Tone::exclamation);
        return;
    }
    const int record_number = row + 1;
    NumberWindowControls controls{};
    QDialog* window = create_number_window(NumberWindowKind::Edit, controls);
    const ShownRecord shown = load_edit_fields(controls, record_number);
    connect(controls.confirm, &QPushButton::clicked, window,
            [this, window, controls, shown, record_number] {
                // The store still has the edited record current, unless a
                // failed save closed it since or the record was never there.
                Done saved = count_records() >= record_number
                                 ? modify_record(number_to_save(controls, shown),
                                                 to_local(controls.courier->currentText()),
                                                 note_to_save(controls, shown))
                                 : Done(Failure{FailureKind::refused,
                                                "the edited record is not in the store", 0});
                if (saved) {
                    window->accept();
                    notices_.tell(gbk("编辑成功！"), gbk("编辑成功"), Tone::information);
                } else {
                    log_store_failure("saving an edited number", saved.failure());
                    notices_.tell(gbk("编辑失败！"), gbk("编辑失败"), Tone::information);
                }
                reload();
            });
    run_number_window(window);
}

} // namespace kesvane
