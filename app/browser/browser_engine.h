// The browser behind the result pane, as the pane sees it. It is built as a
// library of its own, libkesvane-browser.so, that the program loads once its
// main window is on screen: linked into the program, Qt WebEngine (and Qt
// Quick and Qml with it) would be loaded and started before the first window
// could be shown.
#pragma once

#include <QString>

#include <functional>
#include <string>

class QWebEngineView;
class QWidget;

namespace kesvane {

// What the browser reports; every call comes on the GUI thread.
struct BrowserEvents {
    std::function<void(const QString& text)> status_text;
    // Every finished, failed or halted load.
    std::function<void()> load_ended;
};

class BrowserEngine {
public:
    virtual ~BrowserEngine() = default;

    virtual QWebEngineView* view() = 0;
    // A web address, or a local file path (GBK) shown as GBK.
    virtual void load(const std::string& target) = 0;
    virtual void stop() = 0;
    // Print, print preview or page setup (the pane's command identifiers)
    // of the shown document.
    virtual void command(int id) = 0;
    // The shown document into a text PDF; `done` gets whether it worked.
    virtual void print_to_pdf(const QString& path, std::function<void(bool ok)> done) = 0;
};

// The library's one entry point: a browser filling `area`, its parent.
using CreateBrowserFunction = BrowserEngine* (*)(QWidget* area, BrowserEvents events);
inline constexpr char kCreateBrowserEntry[] = "kesvane_create_browser";
inline constexpr char kBrowserLibraryFile[] = "libkesvane-browser.so";

} // namespace kesvane
