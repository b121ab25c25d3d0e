// An edit box whose selection stays visible while another control has the
// focus; Qt's line edit drops its selection when it loses the focus.
#pragma once

#include <QLineEdit>

namespace kesvane {

// A line edit whose selection stays, and stays visible, when it loses the focus.
class SelectionKeepingEdit : public QLineEdit {
    Q_OBJECT

public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace kesvane
