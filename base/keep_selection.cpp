#include "base/keep_selection.h"

namespace kesvane {

void SelectionKeepingEdit::focusOutEvent(QFocusEvent* event) {
    const int start = selectionStart();
    const int length = static_cast<int>(selectedText().size());
    const bool cursor_at_start = start >= 0 && cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (start >= 0 && length > 0 && !hasSelectedText()) {
        // Selected backwards from where the cursor stands, so that the
        // cursor comes back to the same end of the selection.
        if (cursor_at_start) {
            setSelection(start + length, -length);
        } else {
            setSelection(start, length);
        }
    }
}

} // namespace kesvane
