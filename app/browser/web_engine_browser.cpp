// The result pane's browser on Qt WebEngine; the whole of libkesvane-browser.so
// apart from the scheme handler.
#include "app/browser/browser_engine.h"
#include "app/browser/engine_start.h"
#include "app/browser/local_page_scheme.h"
#include "base/log_categories.h"
#include "base/result_pane.h"
#include "text/qt_text.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLayout>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QQuickWindow>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include <memory>

namespace kesvane {

namespace {

bool is_local_page(const QUrl& url) {
    return url.scheme() == QLatin1String(LocalPageSchemeHandler::scheme_name());
}

// Report pages run no script (they hold what outside sites answered);
// courier pages from the network run theirs.
void allow_scripts_for(QWebEnginePage* page, const QUrl& url) {
    page->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, !is_local_page(url));
}

// A page that sends links opening a new window to the desktop's browser, as
// the old embedded browser opened them in a browser window of their own.
class ResultPage : public QWebEnginePage {
    Q_OBJECT

public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override {
        // A report page may only be left by the program or by a click: a
        // refresh tag in a reply must not carry the pane off on its own.
        if (is_local_page(this->url()) &&
            (type == NavigationTypeRedirect || type == NavigationTypeOther)) {
            qCDebug(lcPane) << "a report page may not go on to" << url.toString();
            return false;
        }
        if (main_frame) {
            allow_scripts_for(this, url);
        }
        return QWebEnginePage::acceptNavigationRequest(url, type, main_frame);
    }

    QWebEnginePage* createWindow(WebWindowType) override {
        auto* catcher = new QWebEnginePage(profile(), this);
        connect(catcher, &QWebEnginePage::urlChanged, catcher, [catcher](const QUrl& url) {
            if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")) {
                QDesktopServices::openUrl(url);
            }
            catcher->deleteLater();
        });
        return catcher;
    }
};

bool looks_like_web_address(const QString& target) {
    const int colon = target.indexOf(QLatin1Char(':'));
    // "C:\..." has a one-letter scheme; "/tmp/temp.htm" has none.
    return colon > 1 && target.mid(colon, 3) == QLatin1String("://");
}

// What has to happen once per process before the first page exists.
void prepare_engine() {
    static bool prepared = false;
    if (prepared) {
        return;
    }
    prepared = true;
    // Schemes are fixed when the engine starts, that is when the first
    // profile or page is made.
    QWebEngineUrlScheme scheme(LocalPageSchemeHandler::scheme_name());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
    // The view is drawn by Qt Quick. Drawn through OpenGL it would turn the
    // main window, already on screen, into an OpenGL window: Qt re-creates
    // the native window for that, and the whole window vanishes for a moment.
    // Drawn in software it is painted with the rest of the window; Chromium
    // then composites its pages in software too, which report pages and
    // courier sites do not notice.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    start_engine();
}

class WebEngineBrowser : public QObject, public BrowserEngine {
    Q_OBJECT

public:
    WebEngineBrowser(QWidget* area, BrowserEvents events);

    QWebEngineView* view() override { return view_; }
    void load(const std::string& target) override;
    void stop() override { view_->stop(); }
    void command(int id) override;
    void print_to_pdf(const QString& path, std::function<void(bool ok)> done) override;

private:
    void print_with_dialog();
    void print_preview();
    void page_setup();

    QPointer<QWebEngineView> view_;
    BrowserEvents events_;
    LocalPageSchemeHandler* scheme_handler_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    // A print job is under way: the printer is the job's until it ends.
    bool printing_ = false;
    // A renderer that died is replaced by one reload; a second death before
    // a page has loaded again leaves the pane as it is.
    bool reloaded_after_crash_ = false;
};

// Creating the first page starts the browser engine and its processes.
WebEngineBrowser::WebEngineBrowser(QWidget* area, BrowserEvents events)
    : events_(std::move(events)) {
    view_ = new QWebEngineView(area);
    // The view shows the area's white, not a grey of its own, until the
    // page paints.
    view_->setPalette(area->palette());
    view_->setAutoFillBackground(true);
    auto* page = new ResultPage(view_);
    page->setBackgroundColor(Qt::white);
    view_->setPage(page);
    QWebEngineSettings* settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);

    // One handler serves the whole process; it lives as long as the
    // application, which outlives every pane.
    QWebEngineProfile* profile = page->profile();
    auto* installed = const_cast<QWebEngineUrlSchemeHandler*>(
        profile->urlSchemeHandler(LocalPageSchemeHandler::scheme_name()));
    scheme_handler_ = qobject_cast<LocalPageSchemeHandler*>(installed);
    if (scheme_handler_ == nullptr) {
        scheme_handler_ = new LocalPageSchemeHandler(QCoreApplication::instance());
        profile->installUrlSchemeHandler(LocalPageSchemeHandler::scheme_name(), scheme_handler_);
    }

    connect(page, &QWebEnginePage::linkHovered, this,
            [this](const QString& text) { events_.status_text(text); });
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, page](QWebEnginePage::RenderProcessTerminationStatus status, int exit_code) {
                qCInfo(lcPane) << "renderer ended, status" << status << "exit code" << exit_code
                               << (reloaded_after_crash_ ? "" : "- reloading") << page->url();
                if (!reloaded_after_crash_) {
                    reloaded_after_crash_ = true;
                    page->triggerAction(QWebEnginePage::Reload);
                }
            });
    connect(view_, &QWebEngineView::loadFinished, this, [this](bool ok) {
        if (ok) {
            reloaded_after_crash_ = false;
        }
        events_.load_ended();
    });

    area->layout()->addWidget(view_);
    area->layout()->activate();
    area->setFocusProxy(view_);
    view_->show();
}

void WebEngineBrowser::load(const std::string& target) {
    const QString text = to_qstring(target);
    if (looks_like_web_address(text)) {
        // Addresses come percent-encoded where they need it; strict parsing
        // takes them as they are instead of decoding and re-encoding parts of
        // them. Anything it refuses (an odd configured host) is read as the
        // browser's address bar would read it.
        QUrl url(text, QUrl::StrictMode);
        if (!url.isValid()) {
            url = QUrl(text, QUrl::TolerantMode);
        }
        allow_scripts_for(view_->page(), url);
        view_->load(url);
        return;
    }
    const QString path = QDir::fromNativeSeparators(QFileInfo(text).absoluteFilePath());
    const QUrl url = scheme_handler_->allow(path);
    allow_scripts_for(view_->page(), url);
    view_->load(url);
}

void WebEngineBrowser::command(int id) {
    switch (id) {
    case kCommandPrint:
        print_with_dialog();
        break;
    case kCommandPrintPreview:
        print_preview();
        break;
    case kCommandPageSetup:
        page_setup();
        break;
    default:
        break;
    }
}

void WebEngineBrowser::print_to_pdf(const QString& path, std::function<void(bool ok)> done) {
    QWebEnginePage* page = view_->page();
    connect(
        page, &QWebEnginePage::pdfPrintingFinished, this,
        [done = std::move(done)](const QString&, bool ok) { done(ok); }, Qt::SingleShotConnection);
    page->printToPdf(path);
}

void WebEngineBrowser::print_with_dialog() {
    if (printing_) {
        return;
    }
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    QPrintDialog dialog(printer_.get(), view_);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    // The job goes on while the window works; the printer stays its own
    // until it has finished.
    printing_ = true;
    connect(
        view_, &QWebEngineView::printFinished, this, [this] { printing_ = false; },
        Qt::SingleShotConnection);
    view_->print(printer_.get());
}

void WebEngineBrowser::print_preview() {
    if (printing_) {
        return;
    }
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    // Rendering the pages takes seconds: the busy pointer shows from the
    // menu click until the first pages are there, and again whenever the
    // preview renders them anew (another page size, say).
    bool busy = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto not_busy = [&busy] {
        if (busy) {
            busy = false;
            QGuiApplication::restoreOverrideCursor();
        }
    };
    QPrintPreviewDialog preview(printer_.get(), view_);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this, &busy, &not_busy](QPrinter* printer) {
                if (!busy) {
                    busy = true;
                    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
                }
                // The preview wants its pages painted before the handler
                // returns, so it waits inside the modal preview window.
                QEventLoop wait;
                connect(view_, &QWebEngineView::printFinished, &wait, &QEventLoop::quit);
                view_->print(printer);
                wait.exec();
                not_busy();
            });
    preview.exec();
    not_busy();
}

void WebEngineBrowser::page_setup() {
    if (printing_) {
        return;
    }
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    QPageSetupDialog dialog(printer_.get(), view_);
    dialog.exec();
}

} // namespace

} // namespace kesvane

extern "C" __attribute__((visibility("default"))) kesvane::BrowserEngine*
kesvane_create_browser(QWidget* area, kesvane::BrowserEvents events) {
    kesvane::prepare_engine();
    return new kesvane::WebEngineBrowser(area, std::move(events));
}

#include "web_engine_browser.moc"
