#include "app/batch_window.h"

#include "base/log_categories.h"
#include "base/notices.h"
#include "couriers/catalogue.h"
#include "kuaidi100/autonumber_reply.h"
#include "saved/saved_numbers.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"
#include "text/qt_text.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kesvane {

namespace {

enum Column { kNumber, kCourier, kNote };

// The courier column is chosen from the check list, as in the add window.
class CourierChoice : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* box = new QComboBox(parent);
        box->addItem(QString());
        for (const CourierEntry& entry : courier_catalogue()) {
            box->addItem(
                QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())));
        }
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override {
        auto* box = static_cast<QComboBox*>(editor);
        box->setCurrentIndex(std::max(0, box->findText(index.data().toString())));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override {
        model->setData(index, static_cast<QComboBox*>(editor)->currentText());
    }
};

QString courier_name(int row) {
    const std::string_view name = courier_catalogue()[static_cast<size_t>(row)].name;
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

QString text_of(const QTableWidget* table, int row, int column) {
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text().trimmed() : QString();
}

} // namespace

BatchWindow::BatchWindow(SavedNumbers& saved, Notices& notices, NumberRecognition recognition,
                         QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      saved_(saved), notices_(notices), recognition_(std::move(recognition)) {
    setObjectName(QStringLiteral("batch_window"));
    setWindowTitle(QString::fromUtf8("批量添加单号"));
    setWindowIcon(QIcon(QStringLiteral(":/kesvane/kesvane-128.png")));
    setWindowModality(Qt::ApplicationModal);
    resize(560, 520);

    auto* hint = new QLabel(
        QString::fromUtf8("把单号粘贴到下面，每行一个；也可以每行写“单号 快递公司 备注”，用制表符、"
                          "逗号或空格隔开（可直接从表格复制）。一次最多 %1 行。")
            .arg(kBatchMaxLines),
        this);
    hint->setWordWrap(true);
    controls_.paste = new QPlainTextEdit(this);
    controls_.paste->setObjectName(QStringLiteral("paste"));
    controls_.paste->setAccessibleName(QString::fromUtf8("粘贴单号"));
    controls_.paste->setLineWrapMode(QPlainTextEdit::NoWrap);
    controls_.paste->setTabChangesFocus(false);

    controls_.table = new QTableWidget(0, 3, this);
    controls_.table->setObjectName(QStringLiteral("lines"));
    controls_.table->setAccessibleName(QString::fromUtf8("要添加的单号"));
    controls_.table->setHorizontalHeaderLabels(
        {QString::fromUtf8("快递单号"), QString::fromUtf8("快递公司"), QString::fromUtf8("备注")});
    controls_.table->setItemDelegateForColumn(kCourier, new CourierChoice(controls_.table));
    controls_.table->horizontalHeader()->setStretchLastSection(true);
    controls_.table->setColumnWidth(kNumber, 170);
    controls_.table->setColumnWidth(kCourier, 90);
    controls_.table->verticalHeader()->setDefaultSectionSize(22);

    auto* skipped_title = new QLabel(QString::fromUtf8("跳过的行："), this);
    controls_.skipped = new QPlainTextEdit(this);
    controls_.skipped->setObjectName(QStringLiteral("skipped"));
    controls_.skipped->setAccessibleName(QString::fromUtf8("跳过的行"));
    controls_.skipped->setReadOnly(true);
    controls_.skipped->setMaximumHeight(72);

    controls_.summary = new QLabel(this);
    controls_.summary->setObjectName(QStringLiteral("summary"));
    controls_.summary->setWordWrap(true);
    controls_.add = new QPushButton(QString::fromUtf8("添加(&A)"), this);
    controls_.add->setDefault(true);
    controls_.add->setEnabled(false);
    controls_.close = new QPushButton(QString::fromUtf8("关闭"), this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(controls_.summary, 1);
    buttons->addWidget(controls_.add);
    buttons->addWidget(controls_.close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(controls_.paste, 2);
    layout->addWidget(controls_.table, 3);
    layout->addWidget(skipped_title);
    layout->addWidget(controls_.skipped);
    layout->addLayout(buttons);

    // A paste of many lines is read once, after the box has taken it all.
    read_timer_.setSingleShot(true);
    read_timer_.setInterval(0);
    connect(&read_timer_, &QTimer::timeout, this, [this] { read_paste(); });
    connect(controls_.paste, &QPlainTextEdit::textChanged, &read_timer_,
            qOverload<>(&QTimer::start));
    connect(controls_.add, &QPushButton::clicked, this, [this] { add_all(); });
    connect(controls_.close, &QPushButton::clicked, this, &QDialog::reject);
    show_summary();
}

BatchWindow::~BatchWindow() {
    // Its answers have nowhere to go any more.
    recognition_task_.stop();
    recognition_task_.wait();
}

void BatchWindow::read_paste() {
    read_timer_.stop();
    const BatchPaste paste =
        read_batch_lines(to_local(controls_.paste->toPlainText()), saved_.stored_numbers());
    show_lines(paste);
    recognise();
}

void BatchWindow::show_lines(const BatchPaste& paste) {
    ++reading_;
    recognition_task_.stop();
    recognition_text_.clear();
    QTableWidget* table = controls_.table;
    table->setRowCount(0);
    QStringList skipped;
    int rows = 0;
    for (const BatchLine& line : paste.lines) {
        rows += line.problem == BatchProblem::none;
    }
    table->setRowCount(rows);
    int row = 0;
    for (const BatchLine& line : paste.lines) {
        if (line.problem != BatchProblem::none) {
            skipped << to_qstring(batch_problem_text(line));
            continue;
        }
        table->setItem(row, kNumber, new QTableWidgetItem(to_qstring(line.number)));
        table->setItem(row, kCourier, new QTableWidgetItem(to_qstring(line.company)));
        table->setItem(row, kNote, new QTableWidgetItem(to_qstring(line.note)));
        ++row;
    }
    controls_.skipped->setPlainText(skipped.join(QLatin1Char('\n')));
    beyond_limit_ = paste.beyond_limit;
    problem_count_ = static_cast<int>(skipped.size());
    controls_.add->setEnabled(rows > 0);
    show_summary();
}

void BatchWindow::show_summary() {
    QString text;
    const int rows = controls_.table->rowCount();
    if (rows > 0 || problem_count_ > 0) {
        text = QString::fromUtf8("可以添加 %1 个单号").arg(rows);
        if (problem_count_ > 0) {
            text += QString::fromUtf8("，跳过 %1 行").arg(problem_count_);
        }
        text += QString::fromUtf8("。");
    }
    if (beyond_limit_ > 0) {
        text += QString::fromUtf8("一次最多添加 %1 行，后面的 %2 行没有读取。")
                    .arg(kBatchMaxLines)
                    .arg(beyond_limit_);
    }
    text += recognition_text_;
    controls_.summary->setText(text);
}

void BatchWindow::recognise() {
    if (!recognition_.available || !recognition_.ask || !recognition_.available()) {
        return;
    }
    std::vector<std::string> numbers;
    for (int row = 0; row < controls_.table->rowCount(); ++row) {
        if (text_of(controls_.table, row, kCourier).isEmpty()) {
            numbers.push_back(to_local(text_of(controls_.table, row, kNumber)));
        }
    }
    if (numbers.empty()) {
        return;
    }
    recognition_text_ = QString::fromUtf8("正在识别 %1 个单号的快递公司……").arg(numbers.size());
    show_summary();
    const unsigned reading = reading_;
    auto ask = recognition_.ask;
    using Found = std::vector<std::pair<std::string, int>>; // number, catalogue row
    recognition_task_ = run_task(
        this,
        [ask, numbers](const StopToken& stop) {
            Found found;
            for (const std::string& number : numbers) {
                if (stop.stop_requested()) {
                    break;
                }
                RequestControl control;
                control.cancel = stop.flag();
                control.connect_timeout = kRecognitionDeadline;
                control.stall_timeout = kRecognitionDeadline;
                control.deadline = kRecognitionDeadline;
                const auto answer = ask(number, control);
                if (!answer) {
                    log_failure(lcNet(), "the number recognition of a batch", answer.failure());
                    continue;
                }
                const CourierSuggestion suggestion = suggestion_from_candidates(answer.value());
                if (!suggestion.rows.empty()) {
                    found.emplace_back(number, suggestion.rows.front());
                }
            }
            return found;
        },
        [this, reading](const Found& found) {
            if (reading != reading_) {
                return;
            }
            // Only couriers still unchosen are filled in: the user's choice
            // stands.
            QTableWidget* table = controls_.table;
            for (const auto& [number, courier] : found) {
                for (int row = 0; row < table->rowCount(); ++row) {
                    if (to_local(text_of(table, row, kNumber)) == number &&
                        text_of(table, row, kCourier).isEmpty()) {
                        table->item(row, kCourier)->setText(courier_name(courier));
                    }
                }
            }
            recognition_text_.clear();
            show_summary();
        });
}

void BatchWindow::add_all() {
    // Not the window's own caption, so that the box is told from it.
    const std::string title = gbk("添加单号");
    QTableWidget* table = controls_.table;
    std::vector<TrackingRecord> records;
    records.reserve(static_cast<size_t>(table->rowCount()));
    for (int row = 0; row < table->rowCount(); ++row) {
        TrackingRecord record{to_local(text_of(table, row, kNumber)),
                              check_list_name(to_local(text_of(table, row, kCourier))),
                              to_local(text_of(table, row, kNote))};
        const BatchProblem problem = batch_number_problem(record.number);
        if (problem != BatchProblem::none) {
            BatchLine line;
            line.line = row + 1;
            line.number = record.number;
            line.problem = problem;
            notices_.tell(gbk("表中") + batch_problem_text(line) + gbk("。请改正后再添加。"), title,
                          Tone::exclamation);
            table->setCurrentCell(row, kNumber);
            return;
        }
        if (record.company.empty()) {
            notices_.tell(gbk("表中第 ") + std::to_string(row + 1) + gbk(" 行（") + record.number +
                              gbk("）还没有快递公司，请在表中选择。"),
                          title, Tone::exclamation);
            table->setCurrentCell(row, kCourier);
            return;
        }
        records.push_back(std::move(record));
    }
    if (records.empty()) {
        return;
    }
    recognition_task_.stop();
    const Outcome<BatchAdded> done = saved_.add_records(std::move(records));
    if (!done) {
        log_failure(lcStore(), "adding a batch of numbers", done.failure());
        notices_.tell(gbk("添加失败！单号文件没有改变。"), title, Tone::exclamation);
        return;
    }
    std::string told =
        gbk("添加成功！共添加 ") + std::to_string(done.value().added) + gbk(" 个单号");
    if (done.value().skipped > 0) {
        told += gbk("，另有 ") + std::to_string(done.value().skipped) + gbk(" 个已经保存过了");
    }
    notices_.tell(told + gbk("。"), title, Tone::information);
    emit added(done.value().added);
    accept();
}

} // namespace kesvane
