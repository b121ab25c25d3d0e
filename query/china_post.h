// The China Post road with its captcha: the form posted on the GUI thread
// while the window waits, the result cut out of the reply, and the captcha
// pictures of China Post and EMS.
#pragma once

#include "config/settings.h"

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

class ChinaPostRoad {
public:
    // `settings` name the sites; they outlive the road and may change.
    ChinaPostRoad(const ChinaPostControls& controls, ResultPane& pane, Notices& notices,
                  const QueryTurns& turns, const Settings& settings);

    // Posts the form with the typed captcha and shows the result. Without a
    // captcha it says so and gives Query back.
    void query();
    // A new captcha picture when China Post is ticked; the captcha box is
    // emptied and takes the focus.
    void reload_captcha();
    // The Refresh button: EMS's picture when EMS is ticked, else China
    // Post's when it is.
    void refresh_captcha();

private:
    void fetch_captcha(const std::string& address);
    void show_captcha(const std::string& bytes);
    void focus_captcha_box();

    ChinaPostControls controls_;
    QPointer<ResultPane> pane_;
    Notices& notices_;
    const QueryTurns& turns_;
    const Settings& settings_;
};

// Whether courier `index` of the check list carries a tick.
bool is_ticked(const QListWidget* couriers, int index);

} // namespace kesvane
