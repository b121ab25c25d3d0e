// Couriers suggested from the number while it is typed. Once the number has
// settled (six characters or more, a short pause after the last key), the
// offline rules are asked, and where they are not certain and an account is
// set up, kuaidi100's number recognition, off the GUI thread. The suggested
// rows are marked in the courier list (bold, accessible description 建议)
// and the status bar's words are handed up; the user takes the first
// suggestion with one click on them or Ctrl+Enter in the number box. A
// suggestion never ticks, unticks or moves anything by itself, so that a
// wrong guess can never send a query to the wrong courier.
#pragma once

#include "config/settings.h"
#include "kuaidi100/autonumber_reply.h"
#include "kuaidi100/courier_suggestion.h"
#include "text/outcome.h"
#include "net/web_request.h"
#include "tasks/task.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace kesvane {

// kuaidi100's number recognition as the suggester asks it.
struct NumberRecognition {
    // Whether it may be asked now. GUI thread.
    std::function<bool()> available;
    // One request for a number (GBK). Runs in a task and must end soon once
    // control.cancel is raised.
    std::function<Outcome<std::vector<AutonumberCandidate>>(const std::string& gbk_number,
                                                            const RequestControl& control)>
        ask;
};

// Available when `settings` hold a kuaidi100 account; asks with its key.
NumberRecognition kuaidi100_recognition(const Settings& settings);

// Shorter numbers are never looked at: too many shapes begin alike.
inline constexpr int kSuggestFromLength = 6;
// The pause after the last change that makes a number settled.
inline constexpr std::chrono::milliseconds kSuggestSettle{400};
// A suggestion is worth nothing once the user has gone on: a recognition
// request ends here whatever the server does.
inline constexpr std::chrono::milliseconds kRecognitionDeadline{8000};

class CourierSuggester : public QObject {
    Q_OBJECT

public:
    // `number` and `couriers` are the query form's, never null, and outlive
    // the suggester; row r of `couriers` is catalogue row r.
    CourierSuggester(QLineEdit* number, QListWidget* couriers, NumberRecognition recognition,
                     QObject* parent = nullptr);
    // Ends a request under way and waits for it; its answer is dropped.
    ~CourierSuggester() override;

    // Ticks the first suggested courier and makes it the current row. The
    // other couriers are unticked, since a query takes the first ticked
    // courier in query order, which need not be the one suggested. A number
    // that has not settled yet is looked at now (the offline rules only; a
    // recognition answer cannot be waited for). Returns whether a courier
    // was ticked; a hint, an unlisted courier or no suggestion tick nothing.
    bool accept();

    // The status bar's words now; empty when there is nothing to say.
    QString status_text() const { return status_; }
    // The suggestion for the number in the box; empty until it has settled.
    CourierSuggestion suggestion() const;
    // A recognition request is under way (one at most).
    bool asking() const { return asking_; }
    // The program ends: no new requests, and the one under way is ended and
    // waited for.
    void end_at_shutdown();

    // New settings: the next settled number is asked this way. A request
    // under way keeps the way it started with.
    void set_recognition(NumberRecognition recognition);

signals:
    // The status bar's words for a number that has settled: sent for every
    // settled number with something to say, and when the words go.
    void statusTextChanged(const QString& text);

protected:
    // Ctrl+Enter in the number box.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Answer = Outcome<std::vector<AutonumberCandidate>>;

    void number_edited();
    void settle();
    void ask(const std::string& number);
    void answered(unsigned request, const std::string& number, const Answer& answer);
    void cancel_request();
    void show(const std::string& number, const CourierSuggestion& suggestion);
    void mark_rows(bool marked);
    void set_status(const QString& text);
    std::string number_in_box() const;

    QLineEdit* number_;
    QListWidget* couriers_;
    NumberRecognition recognition_;
    QTimer settle_timer_;

    // What the list and the status bar show, and the number it is for. The
    // status words stay while the next number settles; the row marks go at
    // the first change.
    CourierSuggestion shown_;
    std::string shown_for_;
    bool settled_ = false;
    bool rows_marked_ = false;
    QString status_;

    // The one request that still matters (older answers are dropped by
    // their number), and the last answer, so that a number is asked once.
    unsigned request_ = 0;
    bool asking_ = false;
    std::string asking_for_;
    bool have_answer_ = false;
    std::string answered_for_;
    CourierSuggestion answer_;
    bool ended_ = false;
    Task request_task_;
};

} // namespace kesvane
