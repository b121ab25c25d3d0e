// One logging category per area. The libraries return the causes of their
// failures; the window layer logs them here, in English, for whoever looks
// into a problem. Off unless asked for, e.g.
// QT_LOGGING_RULES="kesvane.*.info=true" or "kesvane.store.info=true".
#pragma once

#include "text/outcome.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcNet)
Q_DECLARE_LOGGING_CATEGORY(lcConfig)
Q_DECLARE_LOGGING_CATEGORY(lcSkin)
Q_DECLARE_LOGGING_CATEGORY(lcPane)
Q_DECLARE_LOGGING_CATEGORY(lcNotify)

namespace kesvane {

// "<what>: <kind> failed: <detail> (code <code>)" under `category`, at info
// level.
void log_failure(const QLoggingCategory& category, const char* what, const Failure& failure);

} // namespace kesvane
