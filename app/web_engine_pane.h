// The result pane on QtWebEngine.
#pragma once

#include "result_pane.h"

#include <QPointer>
#include <QWebEngineView>

#include <memory>
#include <optional>
#include <string>

class QPrinter;

namespace kesvane {

class LocalPageSchemeHandler;

class WebEnginePane : public ResultPane {
    Q_OBJECT

public:
    explicit WebEnginePane(QObject* parent = nullptr);
    ~WebEnginePane() override;

    // Registers the URL scheme that serves local report pages; must run
    // before the QApplication exists.
    static void register_local_scheme();

    QWidget* widget() override;
    void navigate(const std::string& target) override;
    void stop() override;
    void command(int id) override;
    void create_browser() override;

    // The shown document into a text PDF; `done` gets whether it worked.
    void print_to_pdf(const QString& path);
    // nullptr until create_browser().
    QWebEngineView* view() const { return view_; }

signals:
    void pdfPrinted(bool ok);

private:
    void print_with_dialog();
    void print_preview();
    void page_setup();

    void load(const std::string& target);

    // The pane's place in the window: white, and the view's parent once the
    // browser exists.
    QPointer<QWidget> area_;
    QPointer<QWebEngineView> view_;
    // The navigation asked for before the browser existed.
    std::optional<std::string> pending_;
    LocalPageSchemeHandler* scheme_handler_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    bool has_document_ = false;
    // A renderer that died is replaced by one reload; a second death before
    // a page has loaded again leaves the pane as it is.
    bool reloaded_after_crash_ = false;
};

} // namespace kesvane
