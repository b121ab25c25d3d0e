#include "base/log_categories.h"

// Warnings and above would show by default; the causes are logged at info
// level, so they stay quiet until a rule turns them on.
Q_LOGGING_CATEGORY(lcStore, "kesvane.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNet, "kesvane.net", QtWarningMsg)
Q_LOGGING_CATEGORY(lcConfig, "kesvane.config", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSkin, "kesvane.skin", QtWarningMsg)
Q_LOGGING_CATEGORY(lcPane, "kesvane.pane", QtWarningMsg)
Q_LOGGING_CATEGORY(lcNotify, "kesvane.notify", QtWarningMsg)

namespace kesvane {

void log_failure(const QLoggingCategory& category, const char* what, const Failure& failure) {
    if (!category.isInfoEnabled()) {
        return;
    }
    QMessageLogger(nullptr, 0, nullptr, category.categoryName())
        .info("%s: %s failed: %s (code %d)", what, failure_kind_name(failure.kind),
              failure.detail.c_str(), failure.code);
}

} // namespace kesvane
