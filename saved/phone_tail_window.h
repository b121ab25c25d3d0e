// The small window that asks for the last four digits of the sender's or
// receiver's phone for one saved number; it takes nothing but digits and
// its OK button waits for all four.
#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QPushButton;

namespace kesvane {

class PhoneTailWindow : public QDialog {
    Q_OBJECT

public:
    // `gbk_number` and `gbk_company` name the saved row it asks for.
    PhoneTailWindow(const std::string& gbk_number, const std::string& gbk_company,
                    QWidget* parent = nullptr);

    // The four digits typed; empty until there are four.
    std::string tail() const;
    QLineEdit* digits() const { return digits_; }
    QPushButton* ok_button() const { return ok_; }

private:
    QLineEdit* digits_;
    QPushButton* ok_;
};

} // namespace kesvane
