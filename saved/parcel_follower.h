// Following the saved parcels for users with a kuaidi100 enterprise account:
// the state of every saved number at a glance (a picture and a tooltip on
// the list's first column), refreshing them all in tasks, one ask at a time
// within the service's limits, asking for a phone tail where a courier wants one,
// the stored history shown again without asking, and the state file beside
// the store. Without an account it does nothing at all: the list looks and
// behaves as it always did.
#pragma once

#include "base/notices.h"
#include "base/result_pane.h"
#include "config/settings.h"
#include "kuaidi100/account_asks.h"
#include "kuaidi100/poll_exchange.h"
#include "saved/follow/follow_book.h"
#include "saved/follow/refresh_plan.h"
#include "saved/saved_rows_model.h"
#include "tasks/task.h"

#include <QDialog>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QWidget;

namespace kesvane {

class StateSaver;

class ParcelFollower : public QObject {
    Q_OBJECT

public:
    // Shows the states on `list`'s rows; the phone-tail window opens over
    // `window`. `settings` are the values in force; apply_settings brings
    // later ones.
    ParcelFollower(SavedRowsModel& list, QWidget* window, ResultPane& pane, Notices& notices,
                   const Settings& settings, QObject* parent = nullptr);
    ~ParcelFollower() override;

    // Whether an account is configured: everything below does nothing
    // without one.
    bool available() const { return available_; }

    // New settings: an account that came starts the follow-up (once the
    // window is up), one that went ends a refresh and takes the pictures
    // away; the automatic refresh follows its switch and interval.
    void apply_settings(const Settings& settings);

    // Reads the state file and decorates the list. A broken file is set
    // aside and told once. The window calls it once its first frame is on
    // screen: a file of thousands of parcels takes longer to read than the
    // window takes to appear. Anything that needs the states before then
    // starts it first; a second call does nothing.
    void start_up();
    // The window is up. With automatic refresh on: a refresh now and then
    // every interval; switched on later, the same from then.
    void start_automatic();

    // 文件 → 刷新状态, F5: asks every saved number the limits allow.
    void refresh_all();
    // Stop and Esc: ends the refresh; what came so far is kept, and the ask
    // on its way counts.
    void stop();
    // The program is closing: the refresh ends, the state is written, and no
    // window opens from now on.
    void end_at_shutdown();
    bool refreshing() const { return refreshing_; }

    // The popup's "查看上次结果": the stored history of a row in the pane,
    // marked with when it came; told when there is none. True when shown.
    bool show_history(int row);
    // The row showing the parcel a notice was about (see noticeDeserved), or
    // -1.
    int row_of_notice(const QString& parcel) const;
    // What the notices of the rows now listed are about.
    QSet<QString> listed_parcels() const;

    // A query through the account answered for `gbk_number`: a saved row of
    // that parcel takes the state it tells, as a refresh's answer would give
    // it (the ask itself is counted where it is sent).
    void take_query_answer(const std::string& company_code, const std::string& gbk_number,
                           const PollAnswer& answer);

    // Counts the account's other asks (a query, the account check) in the
    // state file, as the refresh counts its own; safe on any thread.
    static AccountAskCounter ask_counter();

    const FollowBook& book() const { return book_; }
    std::string state_path() const { return state_path_; }
    // The phone-tail window being shown, for tests.
    QDialog* phone_window() const { return phone_window_.data(); }
    // Waits until the state written so far is on disk.
    void finish_writing();

signals:
    // Progress in words for the status bar ("正在刷新 3/12…"), and the
    // summary when the refresh is over.
    void progressText(const QString& text);
    void refreshingChanged(bool refreshing);
    // An account came or went (apply_settings).
    void availableChanged(bool available);
    // A refresh found a parcel's state changed to one worth telling;
    // `parcel` names it for row_of_notice.
    void noticeDeserved(const QString& parcel, const QString& summary, const QString& body);

private:
    RowLook look(const TrackingRecord& record) const;
    void reload();
    void tell_newer_file();
    void remember_listed();
    void ask_next();
    void send(unsigned run, size_t index);
    void answer_came(unsigned run, size_t index, const PollAnswer& answer);
    void refresh_ended(unsigned run, bool stopped);
    void write_soon();
    void write_now();
    void ask_next_phone();
    void follow_automatic_switch();

    QPointer<SavedRowsModel> list_;
    QWidget* window_;
    ResultPane& pane_;
    Notices& notices_;
    bool available_;
    FollowSettings follow_;
    Config sites_;
    PollService service_;
    bool window_up_ = false;
    std::string state_path_;
    bool state_usable_ = false; // false: the file could not be read; never written over
    bool newer_file_ = false;   // of a later version: no states shown, none asked
    bool newer_told_ = false;
    bool closing_ = false;
    FollowBook book_;
    // Every number the list showed during this run: an entry goes from the
    // state file only when its number was listed and no longer is.
    std::set<FollowKey> listed_;
    QString ended_because_; // the status words of a refresh ended by a fault

    // The ask under way, and the pause before the next one, which keeps
    // the service from taking the refresh for a flood.
    Task ask_task_;
    QTimer pause_;
    size_t next_ask_ = 0;
    std::unique_ptr<StateSaver> saver_;
    QTimer write_timer_;
    QTimer automatic_;
    bool refreshing_ = false;
    bool started_ = false;
    unsigned run_ = 0;
    std::vector<PlannedAsk> asks_;
    SkipCounts skipped_;
    size_t answered_ = 0;

    std::vector<FollowKey> phone_wanted_;
    std::set<FollowKey> phone_asked_; // asked once this run of the program
    QPointer<QDialog> phone_window_;
};

// The summary of a notice: "单号 75123456789 已签收".
QString follow_notice_summary(const std::string& gbk_number, ParcelStage stage);

} // namespace kesvane
