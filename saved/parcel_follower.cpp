// The saved parcels followed: decorations, refreshes, the phone tail and the
// stored history.
#include "saved/parcel_follower.h"

#include "base/log_categories.h"
#include "couriers/report_page.h"
#include "kuaidi100/poll_request.h"
#include "saved/follow/follow_couriers.h"
#include "saved/follow/history_page.h"
#include "saved/follow/phone_tail.h"
#include "saved/follow_row_look.h"
#include "saved/phone_tail_window.h"
#include "saved/saved_rows_model.h"
#include "saved/state_saver.h"

#include "text/gbk_codec.h"
#include "text/qt_text.h"

#include <QPointer>
#include <QWidget>

namespace kesvane {

namespace {

// The parcel's name is its company code, a newline, then the UTF-8 number; notices, listed_parcels
// and row_of_notice all build it this way, so they must stay in step.
QString parcel_name(const FollowKey& key) {
    return QString::fromStdString(key.company_code) + QLatin1Char('\n') +
           QString::fromUtf8(key.number.data(), static_cast<qsizetype>(key.number.size()));
}

// Stages without their own words fall back to 状态有变.
const char* notice_words(ParcelStage stage) {
    switch (stage) {
    case ParcelStage::delivering:
        return "正在派件";
    case ParcelStage::signed_for:
        return "已签收";
    case ParcelStage::trouble:
        return "成了疑难件";
    case ParcelStage::refused_back:
        return "已退签";
    case ParcelStage::returning:
        return "正在退回";
    case ParcelStage::rejected:
        return "被拒签";
    default:
        return "状态有变";
    }
}

} // namespace

// The number is stored GBK and converted for display, e.g. "单号 123 已签收".
QString follow_notice_summary(const std::string& gbk_number, ParcelStage stage) {
    return QString::fromUtf8("单号 ") + to_qstring(gbk_number) + QLatin1Char(' ') +
           QString::fromUtf8(notice_words(stage));
}

ParcelFollower::ParcelFollower(SavedRowsModel& list, QWidget* window, ResultPane& pane,
                               Notices& notices, const Settings& settings, QObject* parent)
    : QObject(parent), list_(&list), window_(window), pane_(pane), notices_(notices),
      available_(settings.account.set()), follow_(settings.follow), sites_(settings.text),
      service_(poll_service(settings)) {
    // A single-shot two-second timer lets a burst of changes end in one write.
    write_timer_.setSingleShot(true);
    write_timer_.setInterval(2000);
    connect(&write_timer_, &QTimer::timeout, this, [this] { write_now(); });
    connect(&automatic_, &QTimer::timeout, this, [this] { refresh_all(); });
    pause_.setSingleShot(true);
    // pause_ spaces the asks of a refresh apart; when it fires, the next ask goes out.
    connect(&pause_, &QTimer::timeout, this, [this] { ask_next(); });
    // Rows added between refreshes (a query saved, another copy's row) and
    // deleted again still take their entries with them.
    const auto remember = [this] {
        // Before start-up has run, a model reset does nothing here.
        if (started_) {
            remember_listed();
        }
    };
    connect(&list, &QAbstractItemModel::modelReset, this, remember);
}

ParcelFollower::~ParcelFollower() {
    // The rows may be shown after this object is gone.
    if (list_) {
        list_->set_look({});
    }
    // The pause and the running task are stopped and waited for before the pending write, so no
    // completion touches book_ after this point; the saver goes last.
    pause_.stop();
    ask_task_.stop();
    ask_task_.wait();
    if (write_timer_.isActive()) {
        write_now();
    }
    saver_.reset();
}

void ParcelFollower::apply_settings(const Settings& settings) {
    const bool was_available = available_;
    available_ = settings.account.set();
    follow_ = settings.follow;
    sites_ = settings.text;
    service_ = poll_service(settings);
    // Without an account any refresh and the automatic timer stop; looks are refreshed and the
    // signal sent only if the follower was available before.
    if (!available_) {
        stop();
        automatic_.stop();
        if (was_available) {
            // The look stays and now clears what it drew.
            list_->refresh_looks();
            emit availableChanged(false);
        }
        return;
    }
    // On regaining an account, start-up and a look refresh happen only once the window is up.
    if (!was_available) {
        emit availableChanged(true);
        if (window_up_) {
            start_up();
            list_->refresh_looks();
        }
    }
    follow_automatic_switch();
}

void ParcelFollower::start_automatic() {
    window_up_ = true;
    follow_automatic_switch();
}

// Runs automatically only with the window up, an account and auto_refresh set; an active timer
// with the same interval is left alone, so unchanged settings cause no extra refresh.
void ParcelFollower::follow_automatic_switch() {
    if (!window_up_ || !available_ || !follow_.auto_refresh) {
        automatic_.stop();
        return;
    }
    const auto interval =
        std::chrono::duration_cast<std::chrono::milliseconds>(follow_.refresh_interval);
    if (automatic_.isActive() && automatic_.intervalAsDuration() == interval) {
        return;
    }
    // Switched on, or a new interval: a refresh now, the next one an
    // interval from now.
    automatic_.start(interval);
    refresh_all();
}

RowLook ParcelFollower::look(const TrackingRecord& record) const {
    // A later version's file: no state is known, so none is shown.
    const std::optional<FollowKey> key =
        available_ && !newer_file_ ? follow_key(record) : std::nullopt;
    if (!key) {
        return follow_row_look(nullptr, SkipReason::not_followed);
    }
    const auto found = book_.entries.find(*key);
    const FollowEntry* entry = found != book_.entries.end() ? &found->second : nullptr;
    // The skip reason is judged at the current time, so the tooltip says what a refresh now would
    // do.
    return follow_row_look(entry, ask_verdict(entry, system_follow_time()));
}

// refreshing_ keeps a second refresh from starting while one runs. The book is reloaded from disk
// first, and a file from a newer version stops the refresh after the looks are cleared.
void ParcelFollower::refresh_all() {
    if (!available_ || refreshing_) {
        return;
    }
    start_up();
    reload();
    if (newer_file_) {
        list_->refresh_looks();
        emit progressText(QString::fromUtf8("单号状态文件由较新版本写入，不刷新状态"));
        return;
    }
    remember_listed();
    const FollowTime now = system_follow_time();
    // plan_refresh chooses the asks to send and counts the rows it skips, by reason.
    RefreshPlan plan = plan_refresh(list_->records(), book_, now);
    list_->refresh_looks();
    skipped_ = plan.counts;
    if (plan.asks.empty()) {
        emit progressText(
            QString::fromUtf8("没有需要刷新的单号（跳过 %1 个）").arg(skipped_.total()));
        return;
    }
    asks_ = std::move(plan.asks);
    answered_ = 0;
    refreshing_ = true;
    // Each refresh gets a new run number; every callback checks it, so answers from an earlier run
    // are ignored.
    ++run_;
    next_ask_ = 0;
    emit refreshingChanged(true);
    emit progressText(QString::fromUtf8("正在刷新 0/%1…").arg(asks_.size()));
    // The settings keep the pause within a minute.
    pause_.setInterval(static_cast<int>(follow_.request_pause.count()));
    ask_next();
}

void ParcelFollower::ask_next() {
    if (!refreshing_) {
        return;
    }
    if (next_ask_ >= asks_.size()) {
        refresh_ended(run_, false);
        return;
    }
    // The index is taken and next_ask_ advanced before the task starts; callbacks carry the index,
    // not a reference into asks_.
    const size_t index = next_ask_++;
    const PlannedAsk& ask = asks_[index];
    const unsigned run = run_;
    const auto found = book_.entries.find(ask.key);
    // The background work gets its own copies of the path, key and entry, not references into
    // book_.
    std::optional<FollowEntry> mine;
    if (found != book_.entries.end()) {
        mine = found->second;
    }
    // The ask is counted, on disk and here, before it is sent: one stopped
    // on its way counts all the same, and another copy sees it.
    ask_task_ = run_task(
        this,
        [path = state_path_, key = ask.key, mine = std::move(mine)](const StopToken&) {
            return claim_ask(path, key, mine ? &*mine : nullptr, system_follow_time());
        },
        [this, run, index](const Outcome<ClaimedAsk>& claimed) {
            // What the claim read from disk is merged even when the run has since ended, so book_
            // keeps up with the file.
            if (claimed) {
                merge_books(book_, claimed.value().on_disk);
            }
            if (run != run_ || !refreshing_) {
                return;
            }
            // A claim that could not be written stops the whole refresh, and the reason replaces
            // the usual end message.
            if (!claimed) {
                log_failure(lcStore(), "counting an ask in the parcel state file",
                            claimed.failure());
                ended_because_ = QString::fromUtf8("单号状态文件不能写入，刷新已停止");
                refresh_ended(run, true);
                return;
            }
            if (claimed.value().verdict != SkipReason::none) {
                // Another copy asked it meanwhile.
                skipped_.add(claimed.value().verdict);
                list_->refresh_looks();
                ask_next();
                return;
            }
            send(run, index);
        });
}

// Rows are looked up again by key, since the list may have changed since the plan; a row now
// holding another number is not touched.
void ParcelFollower::send(unsigned run, size_t index) {
    const PlannedAsk& ask = asks_[index];
    for (const int row : ask.rows) {
        if (row < list_->count() && follow_key(list_->record(row)) == ask.key) {
            list_->refresh_look(row);
        }
    }
    ask_task_ = run_task(
        this,
        [service = service_, code = ask.key.company_code, number = ask.gbk_number,
         phone = ask.phone_tail](const StopToken& stop) {
            RequestControl control;
            // The request's cancel flag is the task's stop flag, so stopping the task can break
            // off the request.
            control.cancel = stop.flag();
            PollAnswer answer = poll_ask(service, code, number, phone, control);
            if (stop.stop_requested()) {
                // Nothing of a stopped refresh goes on past this point.
                qCDebug(lcStore) << "a stopped parcel ask has ended";
            }
            return answer;
        },
        [this, run, index](const PollAnswer& answer) {
            // A cancelled answer, or one from an ended or earlier run, is dropped without being
            // recorded.
            if (answer.cancelled || run != run_ || !refreshing_) {
                return;
            }
            answer_came(run, index, answer);
            // The pause is used only while asks remain and it is above zero; otherwise ask_next
            // runs at once and ends the run when none are left.
            if (next_ask_ < asks_.size() && pause_.interval() > 0) {
                pause_.start();
            } else {
                ask_next();
            }
        });
}

void ParcelFollower::stop() {
    if (!refreshing_) {
        return;
    }
    pause_.stop();
    ask_task_.stop();
    // Answers still on their way are dropped: the run no longer matches.
    refresh_ended(run_, true);
}

// Records the answer of an ordinary query in the book, but only after start-up, with a usable
// state file that is not from a newer version, for a number in the list, and only when a reply
// came.
void ParcelFollower::take_query_answer(const std::string& company_code,
                                       const std::string& gbk_number, const PollAnswer& answer) {
    if (!available_ || !started_ || !state_usable_ || newer_file_ || answer.cancelled ||
        answer.reply.outcome == PollOutcome::no_reply) {
        return;
    }
    // The key holds the number as UTF-8, converted from the GBK the query used.
    const FollowKey key{gbk_to_utf8(gbk_number), company_code};
    std::vector<int> rows;
    for (int row = 0; row < list_->count(); ++row) {
        if (follow_key(list_->record(row)) == key) {
            rows.push_back(row);
        }
    }
    if (rows.empty()) {
        return;
    }
    // operator[] creates an empty entry when the number had none.
    record_answer(book_.entries[key], answer.reply, answer.body, system_follow_time());
    for (const int row : rows) {
        list_->refresh_look(row);
    }
    write_soon();
}

void ParcelFollower::answer_came(unsigned run, size_t index, const PollAnswer& answer) {
    if (run != run_ || !refreshing_ || index >= asks_.size()) {
        return;
    }
    const PlannedAsk& ask = asks_[index];
    // A missing reply is logged, yet still recorded in the entry.
    if (answer.reply.outcome == PollOutcome::no_reply) {
        log_failure(lcNet(), "refreshing a parcel's state", answer.failure);
    }
    FollowEntry& entry = book_.entries[ask.key];
    const AnswerEffect effect =
        record_answer(entry, answer.reply, answer.body, system_follow_time());
    // A key is queued for a phone tail only if it was never asked; a key queued twice is passed
    // over in ask_next_phone.
    if (reply_wants_phone(answer.reply) && !phone_asked_.contains(ask.key)) {
        phone_wanted_.push_back(ask.key);
    }
    if (effect.notice && follow_.notifications) {
        QString body;
        if (!entry.latest_time.empty() || !entry.latest_text.empty()) {
            // Trimming drops the space left when either the time or the text is empty.
            body = QString::fromUtf8(entry.latest_time + " " + entry.latest_text).trimmed();
        }
        emit noticeDeserved(parcel_name(ask.key),
                            follow_notice_summary(ask.gbk_number, effect.after), body);
    }
    ++answered_;
    emit progressText(QString::fromUtf8("正在刷新 %1/%2…").arg(answered_).arg(asks_.size()));
    // Only the rows of this number change; their cells are renewed lazily.
    for (const int row : ask.rows) {
        if (row < list_->count() && follow_key(list_->record(row)) == ask.key) {
            list_->refresh_look(row);
        }
    }
    write_soon();
}

// Ends a run only if it is still the current one. The message shown is the stored failure reason
// first, then the stopped count, then the finished summary; phone windows follow the refresh.
void ParcelFollower::refresh_ended(unsigned run, bool stopped) {
    if (run != run_ || !refreshing_) {
        return;
    }
    refreshing_ = false;
    const size_t asked = answered_;
    const size_t planned = asks_.size();
    asks_.clear();
    list_->refresh_looks();
    write_now();
    emit refreshingChanged(false);
    if (!ended_because_.isEmpty()) {
        emit progressText(ended_because_);
        ended_because_.clear();
    } else if (stopped) {
        emit progressText(QString::fromUtf8("刷新已停止：已查询 %1/%2").arg(asked).arg(planned));
    } else {
        emit progressText(
            QString::fromUtf8("刷新完成：查询 %1 个，跳过 %2 个").arg(asked).arg(skipped_.total()));
    }
    ask_next_phone();
}

// Opens at most one phone window at a time, taking keys from the front of the queue.
void ParcelFollower::ask_next_phone() {
    // No window opens while the program is closing.
    if (closing_ || phone_window_ || phone_wanted_.empty()) {
        return;
    }
    const FollowKey key = phone_wanted_.front();
    phone_wanted_.erase(phone_wanted_.begin());
    // Keys already asked are skipped by moving straight to the next one.
    if (phone_asked_.contains(key)) {
        ask_next_phone();
        return;
    }
    phone_asked_.insert(key);
    // The row's own texts, as the list shows them.
    std::string number = utf8_to_gbk(key.number);
    std::string company;
    for (const TrackingRecord& record : list_->records()) {
        if (follow_key(record) == key) {
            number = record.number;
            company = record.company;
            break;
        }
    }
    auto* window = new PhoneTailWindow(number, company, window_);
    window->setAttribute(Qt::WA_DeleteOnClose);
    phone_window_ = window;
    // The tail is stored only when the window is accepted, the entry still exists and
    // set_phone_tail reports a change; then it is written at once.
    connect(window, &QDialog::finished, this, [this, window, key](int result) {
        if (result == QDialog::Accepted) {
            const auto found = book_.entries.find(key);
            if (found != book_.entries.end() && set_phone_tail(found->second, window->tail())) {
                list_->refresh_looks();
                write_now();
            }
        }
        // The next one once this window is gone.
        QTimer::singleShot(0, this, [this] { ask_next_phone(); });
    });
    window->open();
}

bool ParcelFollower::show_history(int row) {
    if (!available_ || row < 0 || row >= list_->count()) {
        return false;
    }
    start_up();
    const TrackingRecord record = list_->record(row);
    const std::optional<FollowKey> key = follow_key(record);
    const auto found = key ? book_.entries.find(*key) : book_.entries.end();
    // The page is empty when the row has no key or no entry, or when history_page gives nothing.
    const std::string page =
        found != book_.entries.end()
            ? history_page(sites_, found->second, record.company, record.number)
            : std::string();
    if (page.empty()) {
        notices_.tell(gbk("这个单号还没有查询结果，请先刷新状态。"), gbk("查看上次结果"),
                      Tone::information);
        return false;
    }
    // The page is written to the report file before the pane is sent to it; a failed write is
    // logged and told to the user.
    if (const Done written = write_report_page(page); !written) {
        log_failure(lcStore(), "writing the history page", written.failure());
        notices_.tell(gbk("无法写入结果页面。"), gbk("查看上次结果"), Tone::exclamation);
        return false;
    }
    pane_.navigate(report_path());
    return true;
}

// Names every listed row that can be followed, in the same form as notices use.
QSet<QString> ParcelFollower::listed_parcels() const {
    QSet<QString> parcels;
    for (const TrackingRecord& record : list_->records()) {
        if (const std::optional<FollowKey> key = follow_key(record)) {
            parcels.insert(parcel_name(*key));
        }
    }
    return parcels;
}

// The first row whose parcel name matches; -1 when none does.
int ParcelFollower::row_of_notice(const QString& parcel) const {
    const std::vector<TrackingRecord> rows = list_->records();
    for (size_t row = 0; row < rows.size(); ++row) {
        const std::optional<FollowKey> key = follow_key(rows[row]);
        if (key && parcel_name(*key) == parcel) {
            return static_cast<int>(row);
        }
    }
    return -1;
}

} // namespace kesvane
