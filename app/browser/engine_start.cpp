// Starts Qt WebEngine in Chinese, with one page renderer.
#include "app/browser/engine_start.h"

#include <QByteArray>
#include <QWebEngineProfile>
#include <QtGlobal>

namespace kesvane {

namespace {

// Qt WebEngine reads its Chromium switches from this variable once, when the
// engine starts. Without a --lang among them it takes the interface language
// from the process locale, which under C.UTF-8 or no locale is English.
constexpr char kChromiumFlags[] = "QTWEBENGINE_CHROMIUM_FLAGS";
// Last, so that it also wins over a --lang the variable already holds.
constexpr char kChineseSwitch[] = " --lang=zh-CN";
// The pane goes from a site's page to a report page of the program's own
// scheme and back. Chromium gives each site a renderer of its own and starts
// a new one for such a step, which takes longer than the page itself; the
// pane shows one page at a time, so one renderer serves them all. First, so
// that a limit the variable holds wins.
constexpr char kOneRendererSwitch[] = "--renderer-process-limit=1 ";

// What the program's own requests send (net/web_request.cpp): a courier
// site sees one language whether the pane or the program asks.
constexpr char kAcceptLanguage[] = "zh-cn";

} // namespace

void start_engine() {
    const bool had_flags = qEnvironmentVariableIsSet(kChromiumFlags);
    const QByteArray flags = qgetenv(kChromiumFlags);
    qputenv(kChromiumFlags, kOneRendererSwitch + flags + kChineseSwitch);
    // The default profile starts the engine, which reads the variable.
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    // Programs started from here (the desktop's browser for a link) get the
    // variable as it was: a browser built on Qt WebEngine keeps its own
    // language.
    if (had_flags) {
        qputenv(kChromiumFlags, flags);
    } else {
        qunsetenv(kChromiumFlags);
    }
    profile->setHttpAcceptLanguage(QString::fromLatin1(kAcceptLanguage));
}

} // namespace kesvane
