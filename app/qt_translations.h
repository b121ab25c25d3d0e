// Qt's own dialogs (print, print preview, page setup, the standard buttons)
// speak the program's language, Chinese, whatever the user's locale.
#pragma once

#include <QStringList>

class QCoreApplication;

namespace kesvane {

// Installs the distribution's Simplified Chinese translations of Qt Base and
// QtWebEngine on `app`; returns the files loaded. A missing file (the
// translations package is not installed) leaves those texts in English.
QStringList install_qt_chinese_translations(QCoreApplication& app);

} // namespace kesvane
