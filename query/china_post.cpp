#include "query/china_post.h"

#include "query/captcha_picture.h"
#include "couriers/catalogue.h"
#include "query/core/china_post_page.h"
#include "net/form_post.h"
#include "text/gbk_codec.h"
#include "query/gui_exchange.h"
#include "base/log_categories.h"
#include "base/notices.h"
#include "text/qt_text.h"
#include "query/query_turn.h"
#include "couriers/report_page.h"
#include "base/result_pane.h"
#include "net/text_cutting.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace kesvane {

bool is_ticked(const QListWidget* couriers, int index) {
    return index >= 0 && index < couriers->count() &&
           couriers->item(index)->checkState() == Qt::Checked;
}

ChinaPostRoad::ChinaPostRoad(const ChinaPostControls& controls, ResultPane& pane, Notices& notices,
                             const QueryTurns& turns, const Settings& settings)
    : controls_(controls), pane_(&pane), notices_(notices), turns_(turns), settings_(settings) {}

void ChinaPostRoad::fetch_captcha(const std::string& address) {
    Failure failure{FailureKind::exchange, {}, 0};
    const std::string picture =
        wait_for_exchange([address, &failure](const RequestControl& control) {
            return download_bytes(address, control, &failure);
        });
    if (!failure.detail.empty()) {
        log_failure(lcNet(), "the captcha download", failure);
    }
    if (!exchanges_abandoned()) {
        show_captcha(picture);
    }
}

void ChinaPostRoad::show_captcha(const std::string& bytes) {
    const QPixmap pixmap = captcha_picture(bytes);
    if (pixmap.isNull()) {
        controls_.captcha_picture->clear();
    } else {
        controls_.captcha_picture->setPixmap(pixmap);
    }
}

// Its focus handler empties the box.
void ChinaPostRoad::focus_captcha_box() {
    controls_.captcha->setFocus(Qt::OtherFocusReason);
}

void ChinaPostRoad::query() {
    if (controls_.captcha->text().isEmpty()) {
        notices_.tell(gbk("请输入验证码后进行查询！"), gbk("警告"), Tone::exclamation);
        controls_.query->setEnabled(true);
        return;
    }

    GuiHold hold;
    const unsigned turn = turns_.latest();
    const std::string address = china_post_query_address(settings_.text);
    // The site reads its form fields as UTF-8.
    const std::string body = gbk_to_utf8(china_post_form_body(to_local(controls_.number->text()),
                                                              to_local(controls_.captcha->text())));
    Failure failure{FailureKind::exchange, {}, 0};
    const std::string reply =
        wait_for_exchange([address, body, &failure](const RequestControl& control) {
            return post_form(address, address, body, control, &failure);
        });
    if (!failure.detail.empty()) {
        log_failure(lcNet(), "the China Post query", failure);
    }
    // The program is ending, or a newer query owns the pane: this reply is
    // nobody's any more.
    if (exchanges_abandoned() || !turns_.is_latest(turn) || !pane_) {
        return;
    }
    const std::string piece =
        cut_between(utf8_to_local(reply), china_post_start_marker(), china_post_end_marker());

    // Query comes back once this page has loaded; an earlier page that
    // finished loading while the form was posted must not give it back now.
    controls_.query->setEnabled(false);
    // A page that cannot be written leaves the earlier one; the pane is
    // pointed at the page all the same.
    write_report_page(china_post_report_page(settings_.text, piece));
    pane_->navigate(report_path());
}

void ChinaPostRoad::reload_captcha() {
    if (!is_ticked(controls_.couriers, kChinaPostIndex)) {
        return;
    }
    GuiHold hold;
    fetch_captcha(china_post_captcha_address(settings_.text));
    controls_.captcha->clear();
    focus_captcha_box();
}

void ChinaPostRoad::refresh_captcha() {
    GuiHold hold;
    if (is_ticked(controls_.couriers, kEmsIndex)) {
        fetch_captcha(ems_captcha_address(settings_.text));
        focus_captcha_box();
    } else if (is_ticked(controls_.couriers, kChinaPostIndex)) {
        fetch_captcha(china_post_captcha_address(settings_.text));
        focus_captcha_box();
    }
}

} // namespace kesvane
