// Export of the saved numbers to a CSV file and import from one, from the
// "文件(&F)" menu.
#include "saved/saved_numbers.h"

#include "saved/store/record_store.h"
#include "saved/store/store_fingerprint.h"
#include "saved/store/store_location.h"
#include "saved/transfer/number_csv.h"

#include "text/gbk_codec.h"
#include "text/qt_text.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QSaveFile>
#include <QStandardPaths>

#include <string>
#include <vector>

namespace kesvane {

namespace {

// Function-local statics mean each title is converted once, and the returned reference stays valid
// for the rest of the program.
const std::string& transfer_title(bool import) {
    static const std::string export_title = gbk("导出单号");
    static const std::string import_title = gbk("导入单号");
    return import ? import_title : export_title;
}

// Builds the message for a parse problem, putting rows.line into the text where the problem has a
// line. TooLarge ignores the line, and None gives an empty string.
std::string problem_text(const CsvRows& rows) {
    const std::string line = std::to_string(rows.line);
    switch (rows.problem) {
    case CsvProblem::None:
        break;
    case CsvProblem::TooLarge:
        return gbk("文件大于 16 MiB");
    case CsvProblem::NotText:
        return gbk("第 ") + line + gbk(" 行不是 UTF-8 或 GBK 文本");
    case CsvProblem::UnclosedQuote:
        return gbk("第 ") + line + gbk(" 行的引号直到文件末尾都没有结束");
    case CsvProblem::BadQuote:
        return gbk("第 ") + line + gbk(" 行的引号用法不对");
    case CsvProblem::TooManyFields:
        return gbk("第 ") + line + gbk(" 行多于三列");
    }
    return {};
}

// Falls back to the home folder when Qt reports no writable documents location, which it does as
// an empty string.
QString documents_folder() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace

// The day is written as eight digits, year then month then day, zero-padded. Names for successive
// days therefore sort in date order.
QString export_file_name(const QDate& day) {
    return QStringLiteral("kesvane-%1.csv").arg(day.toString(QStringLiteral("yyyyMMdd")));
}

// An empty path means the dialog was cancelled, so nothing is exported and no message is shown.
void SavedNumbers::export_numbers() {
    const QString path = QFileDialog::getSaveFileName(
        nullptr, to_qstring(transfer_title(false)),
        QDir(documents_folder()).filePath(export_file_name(QDate::currentDate())),
        to_qstring(gbk("CSV 文件 (*.csv)")));
    if (!path.isEmpty()) {
        export_to(path);
    }
}

void SavedNumbers::import_numbers() {
    const QString path =
        QFileDialog::getOpenFileName(nullptr, to_qstring(transfer_title(true)), documents_folder(),
                                     to_qstring(gbk("CSV 文件 (*.csv);;所有文件 (*)")));
    if (!path.isEmpty()) {
        import_from(path);
    }
}

// Reads the store file directly rather than through store_. The export is the store's records in
// file order, and the message counts them.
bool SavedNumbers::export_to(const QString& path) {
    const Outcome<std::vector<TrackingRecord>> read = read_store_file(store_path());
    if (!read) {
        log_store_failure("exporting", read.failure());
        notices_.tell(gbk("导出失败：无法读取单号文件。"), transfer_title(false),
                      Tone::exclamation);
        return false;
    }
    const std::vector<TrackingRecord>& records = read.value();

    const std::string bytes = export_csv(records);
    // Written beside and renamed over, so a failure leaves an older file whole.
    QSaveFile file(path);
    // The checks short-circuit: a failed open skips the write, and a short write skips commit.
    // Without a commit, QSaveFile discards its temporary file, so the target is left as it was.
    const bool written = file.open(QIODevice::WriteOnly) &&
                         file.write(bytes.data(), static_cast<qint64>(bytes.size())) ==
                             static_cast<qint64>(bytes.size()) &&
                         file.commit();
    if (!written) {
        notices_.tell(gbk("导出失败：") + to_local(file.errorString()) + gbk("。"),
                      transfer_title(false), Tone::exclamation);
        return false;
    }
    notices_.tell(gbk("导出成功！共导出 ") + std::to_string(records.size()) + gbk(" 个单号。"),
                  transfer_title(false), Tone::information);
    return true;
}

// Checks and parses the whole file before touching the store, then asks the user with the add and
// skip counts, then writes once. Returns true only when records were added; a cancel, an empty
// plan or any failure returns false.
bool SavedNumbers::import_from(const QString& path) {
    const auto tell_import_failed = [this](const std::string& why) {
        notices_.tell(gbk("导入失败：") + why + gbk("。没有导入任何单号。"), transfer_title(true),
                      Tone::exclamation);
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        tell_import_failed(to_local(file.errorString()));
        return false;
    }
    // The size is checked before readAll, so an oversized file is never loaded into memory. The
    // line number 0 is unused for TooLarge.
    if (file.size() > static_cast<qint64>(kMaxImportBytes)) {
        tell_import_failed(problem_text(CsvRows{CsvProblem::TooLarge, 0, {}}));
        return false;
    }
    const QByteArray bytes = file.readAll();
    CsvRows rows = parse_import_csv(std::string_view(bytes.constData(), bytes.size()));
    if (rows.problem != CsvProblem::None) {
        tell_import_failed(problem_text(rows));
        return false;
    }

    // Read without opening store_, so the store is not held open while the question waits for the
    // user.
    Outcome<std::vector<TrackingRecord>> read = read_store_file(store_path());
    if (!read) {
        log_store_failure("importing", read.failure());
        tell_import_failed(gbk("无法读取单号文件"));
        return false;
    }
    // Taken right after the read, so the later comparison shows whether the file changed after the
    // plan was made.
    const Outcome<StoreFingerprint> planned_on = fingerprint_file(store_path());
    std::vector<TrackingRecord> records = std::move(read).value();
    ImportPlan plan = plan_import(records, rows.rows);
    // When everything would be skipped there is nothing to ask, and the store is never opened.
    if (plan.added.empty()) {
        notices_.tell(gbk("没有可以导入的新单号（跳过 ") + std::to_string(plan.skipped) +
                          gbk(" 个）。"),
                      transfer_title(true), Tone::information);
        return false;
    }
    const std::string question = gbk("将添加 ") + std::to_string(plan.added.size()) +
                                 gbk(" 个单号，跳过 ") + std::to_string(plan.skipped) +
                                 gbk(" 个。是否继续？");
    if (!notices_.ask(question, transfer_title(true), Tone::information)) {
        return false;
    }
    // One rewrite of the whole store: the import lands whole or not at all.
    Done imported = store_.open(store_path());
    if (imported) {
        const Outcome<StoreFingerprint> now = fingerprint_file(store_path());
        // A fingerprint that failed, either now or when the plan was made, counts as a change and
        // forces a new plan.
        if (!planned_on || !now || !(now.value() == planned_on.value())) {
            // Another writer changed the file while the question was open:
            // the plan is made again on what it holds now, so that nothing
            // of that writer's is written over.
            Outcome<std::vector<TrackingRecord>> again = store_.read_all_records();
            if (again) {
                records = std::move(again).value();
                // rows.rows is not used after this, so it can be moved.
                plan = plan_import(records, std::move(rows.rows));
            } else {
                imported = again.failure();
            }
        }
    }
    if (imported) {
        records.insert(records.end(), std::make_move_iterator(plan.added.begin()),
                       std::make_move_iterator(plan.added.end()));
        // records holds the file's current contents followed by the planned additions, and they
        // are written as one rewrite.
        imported = store_.rewrite(records);
    }
    store_.close();
    // Reloaded even when the import failed, so the list shows what the file holds now.
    reload();
    if (!imported) {
        log_store_failure("importing", imported.failure());
        notices_.tell(gbk("导入失败！单号文件没有改变。"), transfer_title(true), Tone::exclamation);
        return false;
    }
    notices_.tell(gbk("导入成功！共添加 ") + std::to_string(plan.added.size()) + gbk(" 个单号。"),
                  transfer_title(true), Tone::information);
    return true;
}

} // namespace kesvane
