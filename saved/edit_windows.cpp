// The add and edit windows of the saved numbers.
#include "saved/saved_numbers.h"

#include "saved/number_window.h"

#include "saved/store/store_location.h"

#include "text/gbk_codec.h"
#include "text/gbk_text.h"
#include "text/qt_text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <memory>
#include <optional>

namespace kesvane {

namespace {

// The bytes read from the record for the edit window; a box whose text the
// user left as it was shown gives them back unchanged, even where they are
// no valid GBK (a field cut inside a two-byte character).
struct ShownRecord {
    std::string number;
    std::string note;
    // The whole record as read, to find it again after another writer
    // changed the file; nullopt when it was not there.
    std::optional<TrackingRecord> record;
};

constexpr const char* kChangedByAnother = "another writer changed or removed the record";

std::string number_to_save(const NumberWindowControls& controls, const ShownRecord& shown) {
    const QString text = controls.number->text();
    return text == to_qstring(shown.number) ? shown.number : to_local(text);
}

std::string note_to_save(const NumberWindowControls& controls, const ShownRecord& shown) {
    const QString text = controls.note->toPlainText();
    return text == note_for_box(shown.note) ? shown.note : note_for_store(text);
}

// The edit window's creation step: its boxes from record `record_number`.
ShownRecord load_edit_fields(RecordStore& store, const NumberWindowControls& controls,
                             int record_number) {
    static_cast<void>(store.open(store_path()));
    // A record that is not there (the store could not be opened, or holds
    // fewer records than the list) shows as empty rather than as another
    // record.
    const bool found = store.count_records() >= record_number && store.go_to_record(record_number);
    const TrackingRecord record = found ? store.read_record() : TrackingRecord{};
    // Not kept open while the window shows: another writer may replace the
    // file meanwhile, and the save must go to the file there then.
    store.close();
    controls.number->setText(to_qstring(record.number));
    controls.note->setPlainText(note_for_box(record.note));
    QComboBox* couriers = controls.courier;
    for (int item = 0; item < couriers->count(); ++item) {
        if (starts_with_text(to_local(couriers->itemText(item)), record.company)) {
            couriers->setCurrentIndex(item);
            break;
        }
    }
    return {record.number, record.note,
            found ? std::optional<TrackingRecord>(record) : std::nullopt};
}

} // namespace

Done SavedNumbers::save_edit(const std::optional<TrackingRecord>& shown, int record_number,
                             const TrackingRecord& edited) {
    if (!shown) {
        return Failure{FailureKind::refused, "the edited record is not in the store", 0};
    }
    // Where the file holds the record now: another writer may have moved,
    // changed or removed it while the window was open.
    int row = record_number - 1;
    if (catch_up_with_file()) {
        row = row_showing(*shown, row);
        if (row < 0) {
            return Failure{FailureKind::refused, kChangedByAnother, 0};
        }
    }
    Done saved = store_.open(store_path());
    if (saved) {
        const bool found = store_.count_records() > row && store_.go_to_record(row + 1) &&
                           store_.read_record() == *shown;
        saved =
            found ? store_.modify_record(edited.number, edited.company, edited.note)
                  : Done(Failure{FailureKind::refused, "the edited record is not in the store", 0});
    }
    store_.close();
    return saved;
}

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
        // An add goes to the end of what the file holds now, whoever wrote
        // it last.
        Done saved = store_.open(store_path());
        for (Done step :
             {store_.append_blank(),
              store_.write_field(number_field(), trim_blanks(to_local(number->text()))),
              store_.write_field(company_field(), to_local(controls.courier->currentText())),
              store_.write_field(note_field(), note_for_store(note->toPlainText()))}) {
            if (saved && !step) {
                saved = std::move(step);
            }
        }
        store_.close();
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
    const int row = selected_row();
    if (row < 0) {
        notices_.tell(gbk("请选择想要编辑的单号"), gbk("提示"), Tone::exclamation);
        return;
    }
    const int record_number = row + 1;
    NumberWindowControls controls{};
    QDialog* window = create_number_window(NumberWindowKind::Edit, controls);
    const ShownRecord shown = load_edit_fields(store_, controls, record_number);
    connect(controls.confirm, &QPushButton::clicked, window,
            [this, window, controls, shown, record_number] {
                Done saved = save_edit(shown.record, record_number,
                                       {number_to_save(controls, shown),
                                        to_local(controls.courier->currentText()),
                                        note_to_save(controls, shown)});
                if (saved) {
                    window->accept();
                    notices_.tell(gbk("编辑成功！"), gbk("编辑成功"), Tone::information);
                } else if (saved.failure().detail == kChangedByAnother) {
                    log_store_failure("saving an edited number", saved.failure());
                    window->reject();
                    notices_.tell(gbk("该单号已被其他程序修改或删除，没有保存。列表已显示单号文件"
                                      "现在的内容。"),
                                  gbk("编辑失败"), Tone::exclamation);
                } else {
                    log_store_failure("saving an edited number", saved.failure());
                    notices_.tell(gbk("编辑失败！"), gbk("编辑失败"), Tone::information);
                }
                reload();
            });
    run_number_window(window);
}

} // namespace kesvane
