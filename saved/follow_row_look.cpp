// Pictures and words of a followed row.
#include "saved/follow_row_look.h"

#include "saved/follow/history_page.h"
#include "text/gbk_codec.h"
#include "text/qt_text.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace kesvane {

namespace {

// How a stage is drawn: a circle in `colour`, left unfilled when `hollow`, with a white cross over
// it when `cross`.
struct StageLook {
    QColor colour;
    bool hollow = false; // nothing known yet
    bool cross = false;  // the last ask failed
};

// Only not_queried is hollow and only query_failed carries a cross; every other stage is a filled
// circle in its own colour. The return after the switch covers a value that is none of the
// enumerators.
StageLook look_of(ParcelStage stage) {
    switch (stage) {
    case ParcelStage::not_queried:
        return {QColor(150, 150, 150), true, false};
    case ParcelStage::query_failed:
        return {QColor(120, 120, 120), false, true};
    case ParcelStage::unknown:
        return {QColor(170, 170, 170)};
    case ParcelStage::in_transit:
        return {QColor(40, 110, 210)};
    case ParcelStage::collected:
        return {QColor(0, 150, 160)};
    case ParcelStage::trouble:
        return {QColor(235, 140, 0)};
    case ParcelStage::signed_for:
        return {QColor(30, 160, 60)};
    case ParcelStage::refused_back:
        return {QColor(200, 40, 40)};
    case ParcelStage::delivering:
        return {QColor(140, 70, 200)};
    case ParcelStage::returning:
        return {QColor(150, 30, 30)};
    case ParcelStage::transferred:
        return {QColor(70, 130, 180)};
    case ParcelStage::customs:
        return {QColor(100, 100, 160)};
    case ParcelStage::rejected:
        return {QColor(220, 0, 90)};
    }
    return {QColor(170, 170, 170)};
}

// Draws on a transparent 16×16 pixmap: the circle is 11 across starting at 2.5, so the 1.5-wide
// pen stays inside the picture, and the cross runs corner to corner between 5.5 and 10.5.
QIcon paint_picture(ParcelStage stage) {
    const StageLook look = look_of(stage);
    QPixmap picture(16, 16);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(look.colour, 1.5));
    painter.setBrush(look.hollow ? QBrush(Qt::NoBrush) : QBrush(look.colour));
    painter.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    if (look.cross) {
        painter.setPen(QPen(Qt::white, 1.8));
        painter.drawLine(QPointF(5.5, 5.5), QPointF(10.5, 10.5));
        painter.drawLine(QPointF(10.5, 5.5), QPointF(5.5, 10.5));
    }
    // The painter is ended before the pixmap is handed to the icon, so painting is finished.
    painter.end();
    return QIcon(picture);
}

// Stage and skip words are GBK bytes and go through to_qstring; from_reply is for texts stored as
// UTF-8 from replies.
QString words(const std::string& gbk_text) {
    return to_qstring(gbk_text);
}

QString from_reply(const std::string& utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

} // namespace

// Caches icons by the stage's integer value in a function-local static, so each stage is painted
// at most once and later calls return the stored icon.
QIcon stage_picture(ParcelStage stage) {
    static QHash<int, QIcon> made;
    const int key = static_cast<int>(stage);
    auto found = made.constFind(key);
    if (found == made.constEnd()) {
        found = made.insert(key, paint_picture(stage));
    }
    return *found;
}

QString follow_tooltip(const FollowEntry* entry, SkipReason skip) {
    // A null entry is shown as not_queried. With failure "timeout", the first line reads 状态：<stage
    // words>（timeout）.
    const ParcelStage stage = entry != nullptr ? shown_stage(*entry) : ParcelStage::not_queried;
    QString text = QString::fromUtf8("状态：") + words(stage_words(stage));
    if (entry != nullptr && !entry->failure.empty()) {
        text += QString::fromUtf8("（") + from_reply(entry->failure) + QString::fromUtf8("）");
    }
    if (entry != nullptr && !entry->latest_time.empty()) {
        text += QString::fromUtf8("\n最新：") + from_reply(entry->latest_time) + QLatin1Char(' ') +
                from_reply(entry->latest_text);
    }
    // A checked_at of zero or less means never checked, so no last-query line is added.
    if (entry != nullptr && entry->checked_at > 0) {
        text += QString::fromUtf8("\n上次查询：") +
                QString::fromLatin1(follow_time_text(entry->checked_at).c_str());
    }
    // The skip line is added even when there is no entry.
    if (skip != SkipReason::none) {
        text += QString::fromUtf8("\n刷新时跳过：") + words(skip_words(skip));
    }
    return text;
}

// Only a null entry with not_followed gives a bare RowLook; a null entry with any other skip
// reason still gets the not_queried picture and words.
RowLook follow_row_look(const FollowEntry* entry, SkipReason skip) {
    if (entry == nullptr && skip == SkipReason::not_followed) {
        return {};
    }
    const ParcelStage stage = entry != nullptr ? shown_stage(*entry) : ParcelStage::not_queried;
    // The signed time follows known_stage, not the shown stage, and is 0 unless that stage is
    // signed_for.
    const bool signed_for = entry != nullptr && known_stage(*entry) == ParcelStage::signed_for;
    return {stage_picture(stage), follow_tooltip(entry, skip),
            QString::fromUtf8("状态：") + words(stage_words(stage)), words(stage_words(stage)),
            signed_for ? entry->signed_at : 0};
}

} // namespace kesvane
