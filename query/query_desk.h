// The query form of the main window: the number box, the courier list, the
// captcha and the Query, Stop, Clear and Refresh buttons. It checks what was
// typed and ticked and sends the query down one road: the API road's task,
// a courier's page in the pane, or the China Post form with its captcha.
#pragma once

#include "base/notices.h"
#include "config/settings.h"
#include "kuaidi100/poll_exchange.h"
#include "query/china_post.h"
#include "query/core/version_reply.h"
#include "query/query_turn.h"
#include "tasks/task.h"
#include "text/outcome.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kesvane {

class ResultPane;

// The controls of the main window the form works on; never null.
struct QueryControls {
    QLineEdit* number;
    QListWidget* couriers;
    QPushButton* query;
    QPushButton* stop;
    QPushButton* clear;
    QLineEdit* captcha;
    QLabel* captcha_picture;
    QPushButton* refresh_captcha;
};

class QueryDesk : public QObject {
    Q_OBJECT

public:
    // Connects the form's buttons and boxes; the pane's finished loads give
    // Query back. `settings` choose the road until apply_settings.
    QueryDesk(const QueryControls& controls, ResultPane& pane, Notices& notices,
              const Settings& settings, QObject* parent = nullptr);

    // The next query takes the road these settings choose.
    void apply_settings(const Settings& settings);

    // The Query button.
    void run_query();
    // Menu "查询(&C)": Query becomes the default button, then the query runs.
    void run_query_from_menu();
    // The Stop button: the query under way ends and Query comes back.
    void stop_query();
    // The Clear button: empties the number box and then the captcha box.
    void clear_form();
    // The Refresh button: a new captcha picture for the ticked road.
    void refresh_captcha();
    // A saved number was chosen: its courier alone is ticked and current,
    // and the number is in the box. A company that is no courier of the
    // list changes nothing.
    void fill_form(const std::string& number, const std::string& company);
    // Menu "查淘宝".
    void open_taobao_orders();
    // Menu "检查更新(&U)": asks the publisher's site whether a version newer
    // than `running_version` exists. The check takes worker_slot: Stop ends
    // it, and `answer_ready` is then never called.
    void check_for_update(const std::string& running_version,
                          std::function<void(Outcome<VersionVerdict>)> answer_ready);

    // The program ends: the tasks under way end and show nothing.
    void end_at_shutdown();

    // The China Post road, whose limits tests shorten.
    ChinaPostRoad& china_post() { return china_post_; }

protected:
    // Focus coming to the number or the captcha box.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // A query passed its checks; automatic saving may keep the number.
    // Texts are GBK.
    void numberQueried(const std::string& number, const std::string& company);
    // The account's answer to a query, shown as its page; the number is GBK,
    // the courier kuaidi100's code.
    void accountAnswered(const std::string& company_code, const std::string& number,
                         const PollAnswer& answer);
    // A query on the original roads got no connection, an error status or
    // the API's refusal of its key; its page is shown as it came.
    void originalRoadFailed();

private:
    // Query is given back here and nowhere else.
    void give_back_query();
    // A query that cannot go: say why, give Query back, and fetch a new
    // captcha when China Post is ticked.
    void refuse(const std::string& text, Tone tone);
    bool take_road(const std::string& number);
    void start_api_road(const std::string& company_code);
    void set_default_button(QPushButton* button, bool is_default);

    QueryControls controls_;
    Settings settings_;
    QPointer<ResultPane> pane_;
    Notices& notices_;
    QueryTurns turns_;
    ChinaPostRoad china_post_;
    // The last started API query or update check; Stop ends whichever it
    // is. A query started during a check takes the slot and leaves the
    // check to show its answer; one started during a query ends that query.
    Task worker_slot_;
    bool slot_holds_query_ = false;
    // The turn whose API reply showed trouble, until its page is in; 0: none.
    unsigned trouble_turn_ = 0;
};

} // namespace kesvane
