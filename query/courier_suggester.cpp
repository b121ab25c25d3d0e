#include "query/courier_suggester.h"

#include "base/log_categories.h"
#include "kuaidi100/autonumber_exchange.h"
#include "query/suggest/local_rules.h"
#include "query/suggest/suggestion_text.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"
#include "text/qt_text.h"

#include <QFont>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>

namespace kesvane {

NumberRecognition kuaidi100_recognition(const Settings& settings) {
    const bool available = settings.account.set();
    return {[available] { return available; },
            [url = settings.text.kuaidi100_autonumber_url, key = settings.account.key](
                const std::string& gbk_number, const RequestControl& control) {
                return ask_autonumber(url, gbk_number, key, control);
            }};
}

CourierSuggester::CourierSuggester(QLineEdit* number, QListWidget* couriers,
                                   NumberRecognition recognition, QObject* parent)
    : QObject(parent), number_(number), couriers_(couriers), recognition_(std::move(recognition)) {
    settle_timer_.setSingleShot(true);
    settle_timer_.setInterval(kSuggestSettle);
    connect(&settle_timer_, &QTimer::timeout, this, [this] { settle(); });
    connect(number_, &QLineEdit::textChanged, this, [this] { number_edited(); });
    number_->installEventFilter(this);
}

CourierSuggester::~CourierSuggester() {
    end_at_shutdown();
}

void CourierSuggester::end_at_shutdown() {
    ended_ = true;
    settle_timer_.stop();
    cancel_request();
    // The recognition is the caller's, and may use what goes with the
    // caller: it ends before this object does.
    request_task_.stop();
    request_task_.wait();
}

void CourierSuggester::set_recognition(NumberRecognition recognition) {
    recognition_ = std::move(recognition);
    // An answer got another way is no answer of this one.
    have_answer_ = false;
}

CourierSuggestion CourierSuggester::suggestion() const {
    return settled_ ? shown_ : CourierSuggestion{};
}

std::string CourierSuggester::number_in_box() const {
    return trim_blanks(to_local(number_->text()));
}

bool CourierSuggester::eventFilter(QObject* watched, QEvent* event) {
    if (watched != number_ || event->type() != QEvent::KeyPress) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::ControlModifier) {
        return false;
    }
    // Taken here whatever happens, so that the key can never reach
    // anything that would start a query.
    accept();
    return true;
}

void CourierSuggester::number_edited() {
    settled_ = false;
    // Marks for another number must not stay on the rows; the status words
    // wait for the new number, so that typing does not make them blink.
    mark_rows(false);
    if (asking_ && asking_for_ != number_in_box()) {
        cancel_request();
    }
    if (to_qstring(number_in_box()).size() < kSuggestFromLength) {
        settle();
    } else {
        settle_timer_.start();
    }
}

void CourierSuggester::settle() {
    settle_timer_.stop();
    if (ended_) {
        return;
    }
    const std::string number = number_in_box();
    if (to_qstring(number).size() < kSuggestFromLength) {
        cancel_request();
        show(number, {});
        return;
    }
    const CourierSuggestion local = suggest_from_rules(number);
    if (!local.empty()) {
        // The rules are certain: nobody needs to be asked.
        cancel_request();
        show(number, local);
        return;
    }
    if (have_answer_ && answered_for_ == number) {
        cancel_request();
        show(number, answer_);
        return;
    }
    if (asking_ && asking_for_ == number) {
        return;
    }
    cancel_request();
    if (!recognition_.available || !recognition_.ask || !recognition_.available()) {
        show(number, {});
        return;
    }
    ask(number);
}

void CourierSuggester::ask(const std::string& number) {
    asking_ = true;
    asking_for_ = number;
    const unsigned request = ++request_;
    auto ask_service = recognition_.ask;
    request_task_ = run_task(
        this,
        [ask_service, number](const StopToken& stop) {
            RequestControl control;
            control.cancel = stop.flag();
            control.connect_timeout = kRecognitionDeadline;
            control.stall_timeout = kRecognitionDeadline;
            control.deadline = kRecognitionDeadline;
            return ask_service(number, control);
        },
        [this, request, number](const Answer& answer) { answered(request, number, answer); });
}

void CourierSuggester::answered(unsigned request, const std::string& number, const Answer& answer) {
    if (request != request_ || !asking_ || ended_) {
        return;
    }
    asking_ = false;
    CourierSuggestion suggestion;
    if (answer.ok()) {
        suggestion = suggestion_from_candidates(answer.value());
    } else {
        // Nothing to suggest; the cause is for whoever looks into it.
        log_failure(lcNet(), "the number recognition", answer.failure());
    }
    have_answer_ = true;
    answered_for_ = number;
    answer_ = suggestion;
    if (number_in_box() == number) {
        show(number, suggestion);
    }
}

void CourierSuggester::cancel_request() {
    if (!asking_) {
        return;
    }
    asking_ = false;
    ++request_;
    request_task_.stop();
}

void CourierSuggester::show(const std::string& number, const CourierSuggestion& suggestion) {
    mark_rows(false);
    shown_ = suggestion;
    shown_for_ = number;
    settled_ = true;
    mark_rows(true);
    set_status(to_qstring(suggestion_status_text(suggestion)));
    // Whoever waits for a number to be looked at (or not) has a moment to
    // wait for, silence included.
    qCDebug(lcNet) << "courier suggestion settled for" << to_qstring(number);
}

void CourierSuggester::mark_rows(bool marked) {
    if (!marked && !rows_marked_) {
        return;
    }
    for (const int row : shown_.rows) {
        QListWidgetItem* item = row >= 0 ? couriers_->item(row) : nullptr;
        if (item == nullptr) {
            continue;
        }
        if (marked) {
            QFont bold = couriers_->font();
            bold.setBold(true);
            item->setData(Qt::FontRole, bold);
            item->setData(Qt::AccessibleDescriptionRole, to_qstring(gbk("建议")));
        } else {
            item->setData(Qt::FontRole, QVariant());
            item->setData(Qt::AccessibleDescriptionRole, QVariant());
        }
    }
    rows_marked_ = marked && !shown_.rows.empty();
}

void CourierSuggester::set_status(const QString& text) {
    // Words that stay the same are sent again all the same: the pane may
    // have written over them meanwhile, and the same words written again do
    // not blink. Silence is sent only when it is news.
    if (text == status_ && text.isEmpty()) {
        return;
    }
    status_ = text;
    emit statusTextChanged(text);
}

bool CourierSuggester::accept() {
    if (!settled_ || shown_for_ != number_in_box()) {
        settle();
    }
    if (!settled_ || shown_.rows.empty()) {
        return false;
    }
    const int first = shown_.rows.front();
    if (first < 0 || first >= couriers_->count()) {
        return false;
    }
    for (int row = 0; row < couriers_->count(); ++row) {
        couriers_->item(row)->setCheckState(row == first ? Qt::Checked : Qt::Unchecked);
    }
    couriers_->setCurrentRow(first);
    couriers_->scrollToItem(couriers_->item(first));
    return true;
}

} // namespace kesvane
