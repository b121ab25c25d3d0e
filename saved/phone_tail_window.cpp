// The phone-tail window.
#include "saved/phone_tail_window.h"

#include "text/qt_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kesvane {

PhoneTailWindow::PhoneTailWindow(const std::string& gbk_number, const std::string& gbk_company,
                                 QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("phone_tail_window"));
    setWindowTitle(QString::fromUtf8("手机号后四位"));
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(to_qstring(gbk_company) + QLatin1Char(' ') + to_qstring(gbk_number) +
                                 QString::fromUtf8("：快递公司要求核对手机号。\n"
                                                   "请输入收件人或寄件人手机号后四位"),
                             this);
    layout->addWidget(label);
    digits_ = new QLineEdit(this);
    digits_->setObjectName(QStringLiteral("phone_tail"));
    digits_->setMaxLength(4);
    // Refused keys never reach the box: only digits, at most four.
    digits_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), digits_));
    digits_->setAccessibleName(QString::fromUtf8("手机号后四位"));
    label->setBuddy(digits_);
    layout->addWidget(digits_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(QString::fromUtf8("确定"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QString::fromUtf8("取消"));
    ok_->setEnabled(false);
    layout->addWidget(buttons);
    connect(digits_, &QLineEdit::textChanged, this,
            [this](const QString& text) { ok_->setEnabled(text.size() == 4); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!tail().empty()) {
            accept();
        }
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::string PhoneTailWindow::tail() const {
    const QString text = digits_->text();
    if (text.size() != 4) {
        return {};
    }
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return {};
        }
    }
    return text.toStdString();
}

} // namespace kesvane
