#include "query/china_post.h"

#include "base/log_categories.h"
#include "base/notices.h"
#include "base/result_pane.h"
#include "couriers/catalogue.h"
#include "couriers/report_page.h"
#include "net/form_post.h"
#include "net/text_cutting.h"
#include "query/captcha_picture.h"
#include "query/core/china_post_page.h"
#include "query/query_turn.h"
#include "text/gbk_codec.h"
#include "text/qt_text.h"

#include <QGuiApplication>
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
                             const QueryTurns& turns, const Settings& settings, QObject* parent)
    : QObject(parent), controls_(controls), pane_(&pane), notices_(notices), turns_(turns),
      settings_(settings) {}

ChinaPostRoad::~ChinaPostRoad() {
    post_.stop();
    captcha_.stop();
    set_busy(false);
}

// The pointer says that the post is under way; the window takes input all
// the same.
void ChinaPostRoad::set_busy(bool busy) {
    if (busy == busy_ || QCoreApplication::instance() == nullptr) {
        return;
    }
    busy_ = busy;
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void ChinaPostRoad::fetch_captcha(const std::string& address, bool empty_box) {
    // The box is ready for the code at once; the picture follows when it
    // comes, and only the one asked for last is shown.
    if (empty_box) {
        controls_.captcha->clear();
    }
    focus_captcha_box();
    captcha_.stop();
    captcha_ = run_task(
        this,
        [address, control = limits](const StopToken& stop) mutable {
            control.cancel = stop.flag();
            const Outcome<HttpReply> picture = download_bytes(address, control);
            if (!picture && !is_cancelled(picture.failure())) {
                log_failure(lcNet(), "the captcha download", picture.failure());
            }
            return body_of(picture);
        },
        [this](const std::string& picture) { show_captcha(picture); });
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

    const unsigned turn = turns_.latest();
    const std::string address = china_post_query_address(settings_.text);
    // The site reads its form fields as UTF-8.
    const std::string body = gbk_to_utf8(china_post_form_body(to_local(controls_.number->text()),
                                                              to_local(controls_.captcha->text())));
    post_.stop();
    set_busy(true);
    post_ = run_task(
        this,
        [address, body, control = limits, picture = captcha_](const StopToken& stop) mutable {
            // The site ties the code to the cookie that came with its
            // picture: a picture still coming is waited for.
            picture.wait();
            control.cancel = stop.flag();
            const Outcome<HttpReply> reply = post_form(address, address, body, control);
            if (stop.stop_requested()) {
                qCDebug(lcNet, "the China Post query was stopped; its answer is dropped");
                return std::string();
            }
            if (!reply && !is_cancelled(reply.failure())) {
                log_failure(lcNet(), "the China Post query", reply.failure());
            }
            return cut_between(utf8_to_local(body_of(reply)), china_post_start_marker(),
                               china_post_end_marker());
        },
        [this, turn](const std::string& piece) {
            set_busy(false);
            // A newer query owns the pane, or the pane has gone: this reply
            // is nobody's any more.
            if (!turns_.is_latest(turn) || !pane_) {
                qCDebug(lcNet,
                        "the China Post query's answer came after a later query; it is dropped");
                return;
            }
            // Query comes back once this page has loaded; an earlier page
            // that finished loading while the form was posted must not give
            // it back now.
            controls_.query->setEnabled(false);
            // A page that cannot be written leaves the earlier one; the pane
            // is pointed at the page all the same.
            const Done written = write_report_page(china_post_report_page(settings_.text, piece));
            if (!written) {
                log_failure(lcNet(), "writing the China Post page", written.failure());
            }
            pane_->navigate(report_path());
        });
}

void ChinaPostRoad::stop() {
    post_.stop();
    set_busy(false);
}

void ChinaPostRoad::reload_captcha() {
    if (!is_ticked(controls_.couriers, kChinaPostIndex)) {
        return;
    }
    fetch_captcha(china_post_captcha_address(settings_.text), true);
}

void ChinaPostRoad::refresh_captcha() {
    if (is_ticked(controls_.couriers, kEmsIndex)) {
        fetch_captcha(ems_captcha_address(settings_.text), false);
    } else if (is_ticked(controls_.couriers, kChinaPostIndex)) {
        fetch_captcha(china_post_captcha_address(settings_.text), false);
    }
}

} // namespace kesvane
