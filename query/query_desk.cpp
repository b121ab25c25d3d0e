#include "query/query_desk.h"

#include "base/result_pane.h"
#include "couriers/addresses.h"
#include "couriers/catalogue.h"
#include "kuaidi100/web_road.h"
#include "net/request_text.h"
#include "query/api_road.h"
#include "query/courier_list_focus.h"
#include "query/update_check.h"
#include "text/gbk_codec.h"
#include "text/gbk_text.h"
#include "text/qt_text.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kesvane {

namespace {

// The first ticked courier in query order; nullptr when none is ticked.
const CourierEntry* first_ticked(const QListWidget* couriers) {
    for (const int index : precedence_order()) {
        if (is_ticked(couriers, index)) {
            return &courier_catalogue()[static_cast<size_t>(index)];
        }
    }
    return nullptr;
}

std::string page_address(const Config& sites, const CourierEntry& entry,
                         const std::string& number) {
    switch (entry.index) {
    case kStoIndex:
        return sto_result_address(sites, number);
    case kSfIndex:
        return sf_result_address(sites, number);
    default:
        return ems_page_address(sites);
    }
}

} // namespace

QueryDesk::QueryDesk(const QueryControls& controls, ResultPane& pane, Notices& notices,
                     const Settings& settings, QObject* parent)
    : QObject(parent), controls_(controls), settings_(settings), pane_(&pane), notices_(notices),
      china_post_({controls.number, controls.couriers, controls.query, controls.captcha,
                   controls.captcha_picture},
                  pane, notices, turns_, settings_) {
    connect(controls_.query, &QPushButton::clicked, this, [this] { run_query(); });
    connect(controls_.stop, &QPushButton::clicked, this, [this] { stop_query(); });
    connect(controls_.clear, &QPushButton::clicked, this, [this] { clear_form(); });
    connect(controls_.refresh_captcha, &QPushButton::clicked, this, [this] { refresh_captcha(); });
    // A new captcha typed: Refresh is done with, Query is what Enter presses.
    connect(controls_.captcha, &QLineEdit::textChanged, this, [this] {
        set_default_button(controls_.refresh_captcha, false);
        set_default_button(controls_.query, true);
    });
    connect(&pane, &ResultPane::downloadComplete, this, [this] {
        give_back_query();
        // Said once the page is in, so that the pane's own status texts of
        // the load come before it.
        if (trouble_turn_ != 0 && turns_.is_latest(trouble_turn_)) {
            emit originalRoadFailed();
        }
        trouble_turn_ = 0;
    });
    controls_.number->installEventFilter(this);
    controls_.captcha->installEventFilter(this);
    new CourierListFocus(controls_.couriers);
}

void QueryDesk::apply_settings(const Settings& settings) {
    settings_ = settings;
}

bool QueryDesk::eventFilter(QObject* watched, QEvent* event) {
    // Focus handed back as a menu closes is no move of the user's: a captcha
    // typed before 文件 → 查询 must still be there for the query.
    if (event->type() != QEvent::FocusIn ||
        static_cast<QFocusEvent*>(event)->reason() == Qt::PopupFocusReason) {
        return false;
    }
    if (watched == controls_.number) {
        // Query becomes what Enter presses.
        set_default_button(controls_.query, true);
    } else if (watched == controls_.captcha) {
        controls_.captcha->setText(QString());
    }
    return false;
}

void QueryDesk::give_back_query() {
    controls_.query->setEnabled(true);
}

void QueryDesk::set_default_button(QPushButton* button, bool is_default) {
    button->setDefault(is_default);
}

void QueryDesk::refuse(const std::string& text, Tone tone) {
    notices_.tell(text, gbk("提示"), tone);
    give_back_query();
    china_post_.reload_captcha();
}

void QueryDesk::run_query() {
    turns_.begin();
    // A form still being posted is nobody's any more.
    china_post_.stop();
    controls_.query->setEnabled(false);

    if (controls_.number->text().isEmpty()) {
        refuse(gbk("请输入快递单号！"), Tone::exclamation);
        return;
    }

    // The emptiness test above comes before trimming: blanks alone go on as
    // the empty number.
    const std::string number = trim_blanks(to_local(controls_.number->text()));
    controls_.number->setText(to_qstring(number));

    if (controls_.couriers->currentRow() < 0) {
        refuse(gbk("请选择欲查询的快递公司！"), Tone::plain);
        return;
    }

    emit numberQueried(number, to_local(controls_.couriers->currentItem()->text()));

    if (take_road(number)) {
        return;
    }

    // A highlighted courier without a tick: nothing can be queried, so say
    // what is missing and give the button back at once.
    refuse(gbk("请选择欲查询的快递公司！"), Tone::plain);
}

// Runs the chosen road; returns false when no courier is ticked.
bool QueryDesk::take_road(const std::string& number) {
    const CourierEntry* entry = first_ticked(controls_.couriers);
    if (entry == nullptr) {
        return false;
    }
    set_default_button(controls_.query, true);
    if (settings_.road() == QueryRoad::web) {
        // kuaidi100's own page for every courier, China Post too: no captcha.
        pane_->navigate(web_query_address(settings_.text.kuaidi100_web_url, entry->index, number));
        return true;
    }
    switch (entry->road) {
    case Road::Api:
        start_api_road(std::string(entry->company_code));
        break;
    case Road::Page:
        // The pane's addresses carry no raw bytes; the number goes as typed
        // otherwise.
        pane_->navigate(
            escape_address(page_address(settings_.text, *entry, number), AddressUse::pane));
        break;
    case Road::ChinaPost:
        china_post_.query();
        break;
    }
    return true;
}

void QueryDesk::start_api_road(const std::string& company_code) {
    // The number is read here, on the GUI thread, before the request starts.
    trouble_turn_ = 0;
    // Two tasks must never write the page at once: a new query ends the one
    // still running. An update check in the slot is left to show its answer.
    if (slot_holds_query_) {
        worker_slot_.stop();
    }
    const std::string number = to_local(controls_.number->text());
    worker_slot_ = kesvane::start_api_road(
        this, settings_.text,
        settings_.road() == QueryRoad::account ? std::optional(poll_service(settings_))
                                               : std::nullopt,
        company_code, number, turns_.latest(),
        [this](unsigned turn) { return turns_.is_latest(turn); }, pane_,
        [this](unsigned turn) { trouble_turn_ = turn; },
        [this, company_code, number](const PollAnswer& answer) {
            emit accountAnswered(company_code, number, answer);
        });
    slot_holds_query_ = true;
}

void QueryDesk::check_for_update(const std::string& running_version,
                                 std::function<void(Outcome<VersionVerdict>)> answer_ready) {
    worker_slot_ =
        start_update_check(this, settings_.text, running_version, std::move(answer_ready));
    slot_holds_query_ = false;
}

void QueryDesk::run_query_from_menu() {
    set_default_button(controls_.query, true);
    run_query();
}

void QueryDesk::stop_query() {
    give_back_query();
    turns_.end_all();
    worker_slot_.stop();
    china_post_.stop();
    if (pane_) {
        pane_->stop();
    }
}

void QueryDesk::clear_form() {
    controls_.number->setText(QString());
    controls_.captcha->setText(QString());
}

void QueryDesk::refresh_captcha() {
    china_post_.refresh_captcha();
}

void QueryDesk::fill_form(const std::string& number, const std::string& company) {
    const int match = courier_index_by_name(company);
    if (match < 0 || match >= controls_.couriers->count()) {
        return;
    }
    for (int k = 0; k < controls_.couriers->count(); ++k) {
        controls_.couriers->item(k)->setCheckState(Qt::Unchecked);
    }
    controls_.couriers->item(match)->setCheckState(Qt::Checked);
    controls_.couriers->setCurrentRow(match);
    controls_.number->setText(to_qstring(number));
}

void QueryDesk::open_taobao_orders() {
    pane_->navigate(taobao_bought_items_address(settings_.text));
}

void QueryDesk::end_at_shutdown() {
    worker_slot_.stop();
    china_post_.stop();
}

} // namespace kesvane
