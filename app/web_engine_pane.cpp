#include "web_engine_pane.h"

#include "local_page_scheme.h"
#include "qt_text.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QOpenGLWidget>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

namespace kesvane {

namespace {

// Off unless asked for: QT_LOGGING_RULES="kesvane.pane.debug=true".
Q_LOGGING_CATEGORY(lcPane, "kesvane.pane", QtWarningMsg)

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
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool main_frame) override {
        // A report page may only be left by the program or by a click: a
        // refresh tag in a reply must not carry the pane off on its own.
        if (is_local_page(this->url()) &&
            (type == NavigationTypeRedirect || type == NavigationTypeOther)) {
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

} // namespace

void WebEnginePane::register_local_scheme() {
    QWebEngineUrlScheme scheme(LocalPageSchemeHandler::scheme_name());
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::LocalScheme);
    QWebEngineUrlScheme::registerScheme(scheme);
}

WebEnginePane::WebEnginePane(QObject* parent) : ResultPane(parent) {
    area_ = new QWidget();
    QPalette white = area_->palette();
    white.setColor(QPalette::Window, Qt::white);
    area_->setPalette(white);
    area_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(area_);
    layout->setContentsMargins(0, 0, 0, 0);
    // The view draws through OpenGL. Qt re-creates a shown window's native
    // window when the first such child joins it, which blanks the whole
    // window for a moment; a hidden one from the start makes the window
    // OpenGL-ready when it is first shown. Platforms without OpenGL windows
    // (offscreen, minimal) cannot take one.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("offscreen") && platform != QLatin1String("minimal")) {
        auto* opengl_ready = new QOpenGLWidget(area_);
        opengl_ready->hide();
    }
}

// Creating the first page starts the browser engine and its processes.
void WebEnginePane::create_browser() {
    if (view_) {
        return;
    }
    view_ = new QWebEngineView(area_);
    // The view shows the area's white, not a grey of its own, until the
    // page paints.
    view_->setPalette(area_->palette());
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

    connect(page, &QWebEnginePage::linkHovered, this, &ResultPane::statusTextChanged);
    connect(page, &QWebEnginePage::renderProcessTerminated, this,
            [this, page](QWebEnginePage::RenderProcessTerminationStatus status, int exit_code) {
                qCDebug(lcPane) << "renderer ended, status" << status << "exit code" << exit_code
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
        has_document_ = true;
        emit downloadComplete();
    });

    area_->layout()->addWidget(view_);
    area_->layout()->activate();
    area_->setFocusProxy(view_);
    view_->show();
    if (pending_) {
        const std::string target = std::move(*pending_);
        pending_.reset();
        load(target);
    }
}

WebEnginePane::~WebEnginePane() {
    if (area_ && area_->parent() == nullptr) {
        delete area_;
    }
}

QWidget* WebEnginePane::widget() {
    return area_;
}

void WebEnginePane::navigate(const std::string& target) {
    if (!view_) {
        // Only the last one would have been shown: an earlier load is
        // abandoned by a later one.
        pending_ = target;
        return;
    }
    load(target);
}

void WebEnginePane::load(const std::string& target) {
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

void WebEnginePane::stop() {
    if (!view_) {
        // A halted load still reports its end, as the browser's own does.
        if (pending_) {
            pending_.reset();
            QMetaObject::invokeMethod(this, &ResultPane::downloadComplete, Qt::QueuedConnection);
        }
        return;
    }
    view_->stop();
}

void WebEnginePane::command(int id) {
    if (!has_document_) {
        return;
    }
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

void WebEnginePane::print_to_pdf(const QString& path) {
    if (!view_) {
        QMetaObject::invokeMethod(
            this, [this] { emit pdfPrinted(false); }, Qt::QueuedConnection);
        return;
    }
    QWebEnginePage* page = view_->page();
    connect(
        page, &QWebEnginePage::pdfPrintingFinished, this,
        [this](const QString&, bool ok) { emit pdfPrinted(ok); }, Qt::SingleShotConnection);
    page->printToPdf(path);
}

void WebEnginePane::print_with_dialog() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    QPrintDialog dialog(printer_.get(), view_);
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    QEventLoop wait;
    connect(view_, &QWebEngineView::printFinished, &wait, &QEventLoop::quit);
    view_->print(printer_.get());
    wait.exec();
}

void WebEnginePane::print_preview() {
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
                QEventLoop wait;
                connect(view_, &QWebEngineView::printFinished, &wait, &QEventLoop::quit);
                view_->print(printer);
                wait.exec();
                not_busy();
            });
    preview.exec();
    not_busy();
}

void WebEnginePane::page_setup() {
    if (!printer_) {
        printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    QPageSetupDialog dialog(printer_.get(), view_);
    dialog.exec();
}

} // namespace kesvane
