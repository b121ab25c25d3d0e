// The China Post road with its captcha: the form posted in a task while the
// window goes on working, the result cut out of the reply, and the captcha
// pictures of China Post and EMS.
#pragma once

#include "config/settings.h"
#include "net/web_request.h"
#include "tasks/task.h"

#include <QObject>
#include <QPointer>

#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kesvane {

class Notices;
class QueryTurns;
class ResultPane;

struct ChinaPostControls {
    QLineEdit* number;
    QListWidget* couriers;
    QPushButton* query;
    QLineEdit* captcha;
    QLabel* captcha_picture;
};

class ChinaPostRoad : public QObject {
    Q_OBJECT

public:
    // `settings` name the sites; they outlive the road and may change.
    ChinaPostRoad(const ChinaPostControls& controls, ResultPane& pane, Notices& notices,
                  const QueryTurns& turns, const Settings& settings, QObject* parent = nullptr);
    // Ends the exchanges under way; nothing of theirs is shown.
    ~ChinaPostRoad() override;

    // Posts the form with the typed captcha; the result is shown once it
    // has come, if its query is still the latest. Without a captcha it says
    // so and gives Query back.
    void query();
    // A new captcha picture when China Post is ticked; the captcha box is
    // emptied and takes the focus at once, the picture follows.
    void reload_captcha();
    // The Refresh button: EMS's picture when EMS is ticked, else China
    // Post's when it is; the captcha box takes the focus at once.
    void refresh_captcha();
    // Stop: the post under way ends and shows nothing.
    void stop();

    // The limits every exchange of the road runs with: the program's own
    // unless a test shortens them.
    RequestControl limits;

private:
    void fetch_captcha(const std::string& address, bool empty_box);
    void show_captcha(const std::string& bytes);
    void focus_captcha_box();
    void set_busy(bool busy);

    ChinaPostControls controls_;
    QPointer<ResultPane> pane_;
    Notices& notices_;
    const QueryTurns& turns_;
    const Settings& settings_;
    Task post_;
    Task captcha_;
    bool busy_ = false;
};

// Whether courier `index` of the check list carries a tick.
bool is_ticked(const QListWidget* couriers, int index);

} // namespace kesvane
