/*
 * Creates the pane's widget and deletes it at the end unless a parent has taken it over.
 */
#include "tests/support/recording_pane.h"

namespace kesvane::testing {

RecordingPane::RecordingPane() : widget_(new QWidget()) {}

RecordingPane::~RecordingPane() {
    if (widget_ != nullptr && widget_->parent() == nullptr) {
        delete widget_;
    }
}

} // namespace kesvane::testing
