// The result pane on Qt WebEngine. The window gets a white area at once; the
// browser inside it comes from libkesvane-browser.so, loaded when the window
// asks for it after its first frame.
#pragma once

#include "base/notices.h"
#include "base/result_pane.h"

#include <QPointer>

#include <memory>
#include <optional>
#include <string>

class QWebEngineView;

namespace kesvane {

class BrowserEngine;

class WebEnginePane : public ResultPane {
    Q_OBJECT

public:
    // A browser library that cannot be loaded is told through `notices`.
    explicit WebEnginePane(Notices& notices = message_box_notices(), QObject* parent = nullptr);
    ~WebEnginePane() override;

    QWidget* widget() override;
    void navigate(const std::string& target) override;
    void stop() override;
    void command(int id) override;
    void create_browser() override;

    // The shown document into a text PDF; pdfPrinted() tells whether it
    // worked.
    void print_to_pdf(const QString& path);
    // nullptr until create_browser(), or when the browser could not be
    // loaded.
    QWebEngineView* view() const;

signals:
    void pdfPrinted(bool ok);

private:
    void start_browser();

    // The pane's place in the window: white, and the view's parent once the
    // browser exists.
    QPointer<QWidget> area_;
    Notices& notices_;
    std::unique_ptr<BrowserEngine> browser_;
    // The navigation asked for before the browser existed.
    std::optional<std::string> pending_;
    bool has_document_ = false;
    bool browser_asked_for_ = false;
};

} // namespace kesvane
