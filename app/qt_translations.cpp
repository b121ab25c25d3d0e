/*
 * Loads Qt's own Simplified Chinese catalogues from Qt's translations folder and installs them on
 * the application, so that Qt-made dialogs and buttons read in Chinese. The function returns the
 * files that loaded.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace kesvane {

QStringList install_qt_chinese_translations(QCoreApplication& app) {
    QStringList loaded;
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const char* catalogue : {"qtbase", "qtwebengine"}) {
        auto* translator = new QTranslator(&app);
        const QString name = QString::fromLatin1(catalogue) + QStringLiteral("_zh_CN");
        // A translator that loads and installs stays parented to `app` for its whole life; a
        // failed one is deleted at once.
        if (translator->load(name, folder) && QCoreApplication::installTranslator(translator)) {
            loaded << translator->filePath();
        } else {
            delete translator;
        }
    }
    return loaded;
}

} // namespace kesvane
