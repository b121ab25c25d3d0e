#include "app/web_engine_pane.h"

#include "app/browser/browser_engine.h"
#include "text/gbk_codec.h"
#include "base/log_categories.h"
#include "base/notices.h"
#include "loader/private_library.h"

#include <QOpenGLContext>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <dlfcn.h>

// Exported by Qt GUI without a public header; Qt WebEngine declares it the
// same way.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
QT_END_NAMESPACE

namespace kesvane {

namespace {

// Qt WebEngine reads the format of the application's shared OpenGL context
// when it starts, and complains when it is loaded into an application made
// without one, even though the browser draws in software. A context that is
// never created answers both; a real one would load the OpenGL driver, which
// costs more than the rest of the window's start together.
void provide_share_context() {
    if (QOpenGLContext::globalShareContext() == nullptr) {
        static QOpenGLContext* never_created = new QOpenGLContext();
        qt_gl_set_global_share_context(never_created);
    }
}

CreateBrowserFunction load_browser_library(Notices& notices) {
    std::string failure;
    void* library = load_private_library(kBrowserLibraryFile, failure);
    if (library != nullptr) {
        ::dlerror();
        if (void* entry = ::dlsym(library, kCreateBrowserEntry)) {
            return reinterpret_cast<CreateBrowserFunction>(entry);
        }
        const char* why = ::dlerror();
        failure = why != nullptr ? why : kCreateBrowserEntry;
    }
    // Saved numbers and queries still work; only their pages cannot be
    // shown, so the notice leaves the window usable.
    std::fprintf(stderr, "kesvane: %s\n", failure.c_str());
    log_failure(lcPane(), "loading the browser", {FailureKind::open, failure, 0});
    notices.tell_aside(
        gbk(std::string("无法加载浏览器组件“") + kBrowserLibraryFile + "”，查询结果将无法显示。"),
        gbk("Kesvane"), Tone::exclamation);
    return nullptr;
}

} // namespace

WebEnginePane::WebEnginePane(Notices& notices, QObject* parent)
    : ResultPane(parent), notices_(notices) {
    area_ = new QWidget();
    QPalette white = area_->palette();
    white.setColor(QPalette::Window, Qt::white);
    area_->setPalette(white);
    area_->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(area_);
    layout->setContentsMargins(0, 0, 0, 0);
}

WebEnginePane::~WebEnginePane() {
    // The view belongs to the area; the browser only watches it.
    browser_.reset();
    if (area_ && area_->parent() == nullptr) {
        delete area_;
    }
}

QWidget* WebEnginePane::widget() {
    return area_;
}

QWebEngineView* WebEnginePane::view() const {
    return browser_ ? browser_->view() : nullptr;
}

void WebEnginePane::create_browser() {
    if (browser_asked_for_) {
        return;
    }
    browser_asked_for_ = true;
    start_browser();
    if (pending_) {
        const std::string target = std::move(*pending_);
        pending_.reset();
        navigate(target);
    }
}

void WebEnginePane::start_browser() {
    provide_share_context();
    CreateBrowserFunction create = load_browser_library(notices_);
    if (create == nullptr) {
        return;
    }
    BrowserEvents events;
    events.status_text = [this](const QString& text) { emit statusTextChanged(text); };
    events.load_ended = [this] {
        has_document_ = true;
        emit downloadComplete();
    };
    browser_.reset(create(area_, std::move(events)));
}

void WebEnginePane::navigate(const std::string& target) {
    if (browser_) {
        browser_->load(target);
    } else if (browser_asked_for_) {
        // No browser could be loaded: the load ends at once, as a failed
        // one does, so that Query comes back.
        QMetaObject::invokeMethod(this, &ResultPane::downloadComplete, Qt::QueuedConnection);
    } else {
        // Only the last one would have been shown: an earlier load is
        // abandoned by a later one.
        pending_ = target;
    }
}

void WebEnginePane::stop() {
    if (!browser_) {
        // A halted load still reports its end, as the browser's own does.
        if (pending_) {
            pending_.reset();
            QMetaObject::invokeMethod(this, &ResultPane::downloadComplete, Qt::QueuedConnection);
        }
        return;
    }
    browser_->stop();
}

void WebEnginePane::command(int id) {
    if (browser_ && has_document_) {
        browser_->command(id);
    }
}

void WebEnginePane::print_to_pdf(const QString& path) {
    if (!browser_) {
        QMetaObject::invokeMethod(
            this, [this] { emit pdfPrinted(false); }, Qt::QueuedConnection);
        return;
    }
    browser_->print_to_pdf(path, [this](bool ok) { emit pdfPrinted(ok); });
}

} // namespace kesvane
