// Following saved parcels in the main window: refresh all with its progress
// and Stop, the limits on asking, the phone tail asked once and sent from
// then on, the pictures and tooltips of the rows, and the stored history.
// The stand-in's signed query API answers; its STEP numbers move on with
// each answer (在途, 派件, 签收).
#include "tests/saved/saved_fixture.h"

#include "app/settings/settings_holder.h"
#include "config/config.h"
#include "couriers/report_page.h"
#include "saved/find_bar.h"
#include "saved/follow/follow_couriers.h"
#include "saved/parcel_follower.h"
#include "saved/phone_tail_window.h"
#include "saved/saved_numbers.h"
#include "tests/support/category_log.h"
#include "tests/support/scoped_env.h"
#include "text/gbk_codec.h"
#include "tools/standin/poll_api.h"
#include "tools/standin/standin_sites.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QDateTime>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>

namespace kesvane::testing {
namespace {

using namespace std::chrono_literals;

class FollowTest : public SavedListFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(sites.start());
        sites.export_environment();
        env.set_all({{"KESVANE_KUAIDI100_CUSTOMER", standin::kPollTestCustomer},
                     {"KESVANE_KUAIDI100_QUERY_KEY", standin::kPollTestKey},
                     {"KESVANE_FOLLOW_REQUEST_PAUSE_MILLISECONDS", "0"}});
        SavedListFixture::SetUp();
    }

    ParcelFollower& follower() const { return window->parcel_follower(); }

    // Refreshes and waits until the refresh is over.
    void refresh() const {
        menu_item(*window, "刷新状态(&R)")->trigger();
        ASSERT_TRUE(wait_until([this] { return !follower().refreshing(); }));
    }

    int poll_requests() const {
        int count = 0;
        for (const auto& request : sites.requests()) {
            count += request.target.find("/poll/query.do") != std::string::npos;
        }
        return count;
    }

    QModelIndex cell(int row) const { return list()->model()->index(row, kLookColumn); }
    QIcon picture(int row) const { return cell(row).data(Qt::DecorationRole).value<QIcon>(); }

    QString tooltip(int row) const { return cell(row).data(Qt::ToolTipRole).toString(); }

    // Every time the state file holds goes `seconds` into the past, as if
    // the asks had been made that long ago.
    void move_times_back(long long seconds) const {
        follower().finish_writing();
        const std::string path = follower().state_path();
        nlohmann::json state = nlohmann::json::parse(read_file(path));
        for (auto& entry : state["entries"]) {
            for (const char* member : {"checkedAt", "fetchedAt", "signedAt"}) {
                if (entry.contains(member) && entry[member].get<long long>() > 0) {
                    entry[member] = entry[member].get<long long>() - seconds;
                }
            }
            if (entry.contains("asks")) {
                for (auto& ask : entry["asks"]) {
                    ask = ask.get<long long>() - seconds;
                }
            }
        }
        write_file(path, state.dump());
    }

    // The state file says the parcel `number` was signed for `days` ago;
    // the next refresh reads it.
    void signed_days_ago(const std::string& number, int days) const {
        follower().finish_writing();
        const std::string path = follower().state_path();
        nlohmann::json state = nlohmann::json::parse(read_file(path));
        for (auto& entry : state["entries"]) {
            if (entry["number"] == number) {
                entry["signedAt"] = system_follow_time() - days * 86400LL;
            }
        }
        write_file(path, state.dump());
    }

    StandinSites sites;
};

TEST_F(FollowTest, RefreshShowsProgressAndStopEndsIt) {
    store(
        {{"STEP1", "中通", ""}, {"SLOW3", "中通", ""}, {"STEP2", "中通", ""}, {"77", "申通", ""}});
    QSignalSpy progress(&follower(), &ParcelFollower::progressText);
    menu_item(*window, "刷新状态(&R)")->trigger();
    ASSERT_TRUE(follower().refreshing());
    EXPECT_EQ(window->status_text(1), QString::fromUtf8("正在刷新 0/3…"));
    ASSERT_TRUE(
        wait_until([&] { return window->status_text(1) == QString::fromUtf8("正在刷新 1/3…"); }));
    // SLOW3 keeps the stand-in busy: Stop cuts it off, STEP2 is never asked.
    ASSERT_TRUE(wait_until([&] { return poll_requests() == 2; }));
    CategoryLog log("kesvane.store", "debug");
    QTest::mouseClick(window->controls().stop, Qt::LeftButton);
    EXPECT_FALSE(follower().refreshing());
    EXPECT_EQ(window->status_text(1), QString::fromUtf8("刷新已停止：已查询 1/3"));
    ASSERT_TRUE(log.wait_for("a stopped parcel ask has ended"));
    EXPECT_EQ(poll_requests(), 2);

    EXPECT_TRUE(tooltip(0).startsWith(QString::fromUtf8("状态：在途\n最新：")));
    EXPECT_TRUE(tooltip(0).contains(QString::fromUtf8("上次查询：")));
    EXPECT_TRUE(tooltip(0).contains(QString::fromUtf8("刷新时跳过：30 分钟内已查询")));
    // The stopped ask counts: SLOW3 waits its half hour like the others.
    EXPECT_TRUE(tooltip(1).startsWith(QString::fromUtf8("状态：未查询")));
    EXPECT_TRUE(tooltip(1).contains(QString::fromUtf8("刷新时跳过：30 分钟内已查询")));
    EXPECT_EQ(cell(0).data(Qt::AccessibleDescriptionRole).toString(),
              QString::fromUtf8("状态：在途"));
    EXPECT_FALSE(picture(0).isNull());
    EXPECT_FALSE(picture(1).isNull());
    // 申通 cannot be followed: its row stays as it always was.
    EXPECT_TRUE(picture(3).isNull());
    EXPECT_TRUE(tooltip(3).isEmpty());
    // The texts are the stored ones; the pictures change none of them.
    EXPECT_EQ(shown_numbers(), (std::vector<std::string>{"STEP1", "SLOW3", "STEP2", "77"}));

    // Esc stops too. Only STEP2 is left to ask.
    menu_item(*window, "刷新状态(&R)")->trigger();
    ASSERT_TRUE(follower().refreshing());
    EXPECT_EQ(window->status_text(1), QString::fromUtf8("正在刷新 0/1…"));
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(follower().refreshing());
}

TEST_F(FollowTest, LimitsHoldBetweenRefreshesAndAChangeIsNoticed) {
    store({{"STEP1", "中通", ""}, {"FAIL502", "中通", ""}});
    QSignalSpy notices(&follower(), &ParcelFollower::noticeDeserved);
    refresh();
    EXPECT_EQ(poll_requests(), 2);
    EXPECT_EQ(window->status_text(1), QString::fromUtf8("刷新完成：查询 2 个，跳过 0 个"));
    EXPECT_TRUE(tooltip(1).startsWith(QString::fromUtf8("状态：查询失败（")));
    // The first answer is no news: the list shows it.
    EXPECT_EQ(notices.count(), 0);

    // Within half an hour nothing is sent.
    refresh();
    EXPECT_EQ(poll_requests(), 2);
    EXPECT_EQ(window->status_text(1), QString::fromUtf8("没有需要刷新的单号（跳过 2 个）"));

    // An hour later both are asked again, and STEP1 is out for delivery.
    move_times_back(60 * 60);
    refresh();
    EXPECT_EQ(poll_requests(), 4);
    EXPECT_TRUE(tooltip(0).startsWith(QString::fromUtf8("状态：派件")));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][1].toString(), QString::fromUtf8("单号 STEP1 正在派件"));
    EXPECT_FALSE(notices[0][2].toString().isEmpty());
    EXPECT_EQ(follower().row_of_notice(notices[0][0].toString()), 0);
}

// A query through the account is the number's ask: its saved row takes the
// state it answered, and the refresh within the half hour passes it by.
TEST_F(FollowTest, AQueryThroughTheAccountGivesItsRowTheState) {
    store({{"STEP1", "中通", ""}});
    const std::optional<FollowKey> key = follow_key({"STEP1", gbk("中通"), ""});
    ASSERT_TRUE(key);
    MainWindowFixture::query("STEP1", "中通");
    ASSERT_TRUE(wait_until([&] {
        const auto found = follower().book().entries.find(*key);
        return found != follower().book().entries.end() && found->second.fetched_at > 0;
    }));
    EXPECT_EQ(poll_requests(), 1);
    EXPECT_TRUE(tooltip(0).startsWith(QString::fromUtf8("状态：")));
    EXPECT_FALSE(picture(0).isNull());

    refresh();
    EXPECT_EQ(poll_requests(), 1);
    EXPECT_EQ(window->status_text(1), QString::fromUtf8("没有需要刷新的单号（跳过 1 个）"));
    // The state is kept with the others.
    follower().finish_writing();
    EXPECT_NE(read_file(follower().state_path()).find("\"fetchedAt\""), std::string::npos);
}

TEST_F(FollowTest, PhoneTailIsAskedOnceAndSentFromThenOn) {
    store({{"ZTO2012031502", "中通", ""}});
    bool typed = false;
    answer_modal_window([&](QDialog* dialog) {
        auto* phone = qobject_cast<PhoneTailWindow*>(dialog);
        ASSERT_NE(phone, nullptr);
        // Letters and a fifth digit never get into the box.
        QTest::keyClicks(phone->digits(), "6a7");
        EXPECT_EQ(phone->digits()->text(), QStringLiteral("67"));
        EXPECT_FALSE(phone->ok_button()->isEnabled());
        QTest::keyClicks(phone->digits(), "8x90");
        EXPECT_EQ(phone->digits()->text(), QStringLiteral("6789"));
        ASSERT_TRUE(phone->ok_button()->isEnabled());
        QTest::mouseClick(phone->ok_button(), Qt::LeftButton);
        typed = true;
    });
    refresh();
    ASSERT_TRUE(wait_until([&] { return typed && follower().phone_window() == nullptr; }));
    EXPECT_TRUE(tooltip(0).startsWith(QString::fromUtf8("状态：查询失败")));

    move_times_back(60 * 60);
    refresh();
    const auto requests = sites.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_NE(requests.back().body.find("%22phone%22%3A%226789%22"), std::string::npos);
    EXPECT_TRUE(tooltip(0).startsWith(QString::fromUtf8("状态：在途")));
    // Kept with the number: no second question, not even one queued after
    // the refresh's end (the next question is asked from the event loop).
    QCoreApplication::processEvents();
    EXPECT_EQ(follower().phone_window(), nullptr);
    follower().finish_writing();
    EXPECT_NE(read_file(follower().state_path()).find("\"phoneTail\":\"6789\""), std::string::npos);
}

TEST_F(FollowTest, NoPhoneWindowOpensWhileTheProgramCloses) {
    // The first number wants a phone tail; the window would open when the
    // refresh ends, and closing ends it.
    store({{"ZTO2012031502", "中通", ""}, {"SLOW30", "中通", ""}});
    menu_item(*window, "刷新状态(&R)")->trigger();
    ASSERT_TRUE(wait_until([&] { return poll_requests() == 2; }));
    window->shut_down();
    EXPECT_FALSE(follower().refreshing());
    EXPECT_EQ(follower().phone_window(), nullptr);
    for (QWidget* shown : QApplication::topLevelWidgets()) {
        EXPECT_EQ(qobject_cast<PhoneTailWindow*>(shown), nullptr);
    }
}

TEST_F(FollowTest, LastResultIsShownWithoutAsking) {
    store({{"STEP1", "中通", ""}, {"STEP9", "中通", ""}});
    refresh();
    const int asked = poll_requests();
    list()->selectRow(0);
    menu_item(*window, "查看上次结果")->trigger();
    EXPECT_EQ(poll_requests(), asked);
    ASSERT_FALSE(pane->navigations.empty());
    EXPECT_EQ(pane->navigations.back(), report_path());
    const std::string page = read_file(report_path());
    EXPECT_NE(page.find(gbk("未重新查询")), std::string::npos);
    EXPECT_NE(page.find("STEP1"), std::string::npos);
    EXPECT_NE(page.find(gbk("在途")), std::string::npos);
}

TEST_F(FollowTest, DeletedRowsLeaveTheStateFile) {
    store({{"STEP1", "中通", ""}, {"STEP2", "中通", ""}});
    refresh();
    follower().finish_writing();
    EXPECT_NE(read_file(follower().state_path()).find("STEP2"), std::string::npos);
    store({{"STEP1", "中通", ""}});
    move_times_back(60 * 60);
    refresh();
    follower().finish_writing();
    EXPECT_EQ(read_file(follower().state_path()).find("STEP2"), std::string::npos);
}

TEST_F(FollowTest, ParcelsSignedForLongAgoAreSetAsideUntilAskedFor) {
    store({{"STATE0", "中通", ""}, {"STATE3", "中通", "旧书"}, {"STATE2", "中通", ""}});
    refresh();
    // Signed for at its history's last event, in March 2012; the mark is
    // kept in the state file.
    EXPECT_EQ(shown_numbers(), (std::vector<std::string>{"STATE0", "STATE2"}));
    EXPECT_EQ(stored().size(), 3u);
    follower().finish_writing();
    long long signed_at = 0;
    const nlohmann::json state = nlohmann::json::parse(read_file(follower().state_path()));
    for (const auto& entry : state["entries"]) {
        if (entry["number"] == "STATE3") {
            signed_at = entry.value("signedAt", 0LL);
        }
    }
    const QString day =
        QDateTime::fromSecsSinceEpoch(signed_at).date().toString(QStringLiteral("yyyy-MM-dd"));
    EXPECT_TRUE(day.startsWith(QStringLiteral("2012-03-"))) << day.toStdString();

    QAction* show = menu_item(*window, "显示已签收");
    ASSERT_FALSE(show->associatedObjects().isEmpty());
    show->trigger();
    EXPECT_TRUE(show->isChecked());
    ASSERT_EQ(shown_numbers(), (std::vector<std::string>{"STATE0", "STATE3", "STATE2"}));
    EXPECT_EQ(shown()[1].note, "旧书  " + day.toStdString() + " 已签收");
    EXPECT_EQ(list()->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::gray));
    EXPECT_FALSE(list()->model()->index(0, 0).data(Qt::ForegroundRole).isValid());
    EXPECT_EQ(shown()[0].note, "");
    show->trigger();
    EXPECT_EQ(shown_numbers(), (std::vector<std::string>{"STATE0", "STATE2"}));

    // A notice's click on the parcel set aside brings the set-aside rows back
    // with its row chosen.
    QString parcel;
    for (const QString& listed : follower().listed_parcels()) {
        if (listed.contains(QStringLiteral("STATE3"))) {
            parcel = listed;
        }
    }
    ASSERT_FALSE(parcel.isEmpty());
    window->open_noticed_parcel(parcel);
    EXPECT_TRUE(show->isChecked());
    ASSERT_EQ(shown_numbers(), (std::vector<std::string>{"STATE0", "STATE3", "STATE2"}));
    ASSERT_TRUE(list()->selectionModel()->currentIndex().isValid());
    EXPECT_EQ(list()->selectionModel()->currentIndex().row(), 1);
    show->trigger();
    EXPECT_EQ(shown_numbers(), (std::vector<std::string>{"STATE0", "STATE2"}));

    const struct {
        int signed_ago;
        const char* days; // follow_set_aside_days
        bool shown;
    } cases[] = {{3, "7", true}, {8, "7", false}, {8, "0", true}, {8, "10", true}};
    for (const auto& c : cases) {
        env.set("KESVANE_FOLLOW_SET_ASIDE_DAYS", c.days);
        signed_days_ago("STATE3", c.signed_ago);
        refresh();
        const std::vector<std::string> numbers = shown_numbers();
        EXPECT_EQ(std::find(numbers.begin(), numbers.end(), "STATE3") != numbers.end(), c.shown)
            << c.signed_ago << " days ago, set aside after " << c.days;
    }
    EXPECT_EQ(stored().size(), 3u);
}

// The state picture sits by the courier: at the list's default widths an
// S10 and an SF number are painted whole, not cut short with an ellipsis.
TEST_F(FollowTest, NumbersAreShownWholeBesideTheirStates) {
    store({{"EA123456789CN", "中通", ""}, {"SF1234567890123", "中通", ""}});
    refresh();
    const QAbstractItemModel* model = list()->model();
    for (int row = 0; row < 2; ++row) {
        const QModelIndex number = model->index(row, 0);
        EXPECT_FALSE(
            model->index(row, kLookColumn).data(Qt::DecorationRole).value<QIcon>().isNull());
        EXPECT_FALSE(number.data(Qt::DecorationRole).isValid());
        // As the item delegate lays the cell out and elides its text.
        QStyleOptionViewItem option;
        option.initFrom(list());
        option.rect = list()->visualRect(number);
        option.font = list()->font();
        option.fontMetrics = QFontMetrics(option.font);
        option.features = QStyleOptionViewItem::HasDisplay;
        option.text = number.data().toString();
        option.index = number;
        QStyle* style = list()->style();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list()) + 1;
        const int room =
            style->subElementRect(QStyle::SE_ItemViewItemText, &option, list()).width() -
            2 * margin;
        EXPECT_LE(option.fontMetrics.horizontalAdvance(option.text), room) << row;
        EXPECT_EQ(option.fontMetrics.elidedText(option.text, Qt::ElideRight, room), option.text);
    }
}

TEST_F(FollowTest, AFindMatchesTheStatesWords) {
    store({{"STATE0", "中通", ""}, {"STATE5", "中通", ""}, {"STATE2", "中通", ""}});
    refresh();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    list()->setFocus();
    QTest::keyClick(list(), Qt::Key_F, Qt::ControlModifier);
    FindBar* bar = window->saved_numbers().find_bar();
    ASSERT_NE(bar, nullptr);
    const struct {
        const char* words;
        std::vector<std::string> shown;
    } cases[] = {{"在途", {"STATE0"}},
                 {"派件", {"STATE5"}},
                 {"疑难", {"STATE2"}},
                 {"state", {"STATE0", "STATE5", "STATE2"}}};
    for (const auto& c : cases) {
        bar->edit()->setText(QString::fromUtf8(c.words));
        EXPECT_EQ(shown_numbers(), c.shown) << c.words;
    }
}

// Without an account nothing of this is there.
TEST_F(SavedListFixture, WithoutAnAccountTheListIsAsBefore) {
    store({{"STEP1", "中通", ""}});
    EXPECT_FALSE(window->parcel_follower().available());
    for (const char* item : {"刷新状态(&R)", "刷新状态", "查看上次结果", "查找…", "显示已签收"}) {
        EXPECT_TRUE(menu_item(*window, item)->associatedObjects().isEmpty()) << item;
    }
    const QModelIndex first = list()->model()->index(0, kLookColumn);
    EXPECT_TRUE(first.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(first.data(Qt::ToolTipRole).toString().isEmpty());
}

// An account set up while the program runs, as 设置 or the secret store
// bring one, takes effect through settings_changed: the items, F5 and the
// pictures come at once, and go again when the account goes.
class FollowLaterTest : public SavedListFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(sites.start());
        sites.export_environment();
        env.set("KESVANE_FOLLOW_REQUEST_PAUSE_MILLISECONDS", "0");
        SavedListFixture::SetUp();
    }

    int poll_requests() const {
        int count = 0;
        for (const auto& request : sites.requests()) {
            count += request.target.find("/poll/query.do") != std::string::npos;
        }
        return count;
    }

    StandinSites sites;
};

TEST_F(FollowLaterTest, SettingsChangedTurnsTheFollowUpOnAndOff) {
    const char* const items[] = {"刷新状态(&R)", "刷新状态", "查看上次结果", "查找…", "显示已签收"};
    store({{"STEP1", "中通", ""}, {"STEP2", "中通", ""}});
    ParcelFollower& follower = window->parcel_follower();
    ASSERT_FALSE(follower.available());
    // F5 reaches the window's shortcuts once it is the active window; then
    // it starts a refresh at once when it starts one at all.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTest::keyClick(window, Qt::Key_F5);
    EXPECT_FALSE(follower.refreshing());

    QSignalSpy changed(&window->settings(), &SettingsHolder::settings_changed);
    env.set_all({{"KESVANE_KUAIDI100_CUSTOMER", standin::kPollTestCustomer},
                 {"KESVANE_KUAIDI100_QUERY_KEY", standin::kPollTestKey}});
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(follower.available());
    for (const char* item : items) {
        EXPECT_FALSE(menu_item(*window, item)->associatedObjects().isEmpty()) << item;
    }
    // Each item is back in its own place in its menu.
    QAction* refresh = menu_item(*window, "刷新状态(&R)");
    const QList<QAction*> file_items =
        qobject_cast<QMenu*>(refresh->associatedObjects().front())->actions();
    EXPECT_EQ(file_items.indexOf(menu_item(*window, "自动保存单号")),
              file_items.indexOf(refresh) + 1);

    // F5 asks every saved number at once, and the rows get their pictures.
    QTest::keyClick(window, Qt::Key_F5);
    ASSERT_TRUE(follower.refreshing());
    ASSERT_TRUE(wait_until([&] { return !follower.refreshing(); }));
    EXPECT_EQ(poll_requests(), 2);
    EXPECT_FALSE(
        list()->model()->index(0, kLookColumn).data(Qt::DecorationRole).value<QIcon>().isNull());

    // Taken away again: the list is as it was before.
    env.unset("KESVANE_KUAIDI100_QUERY_KEY");
    EXPECT_FALSE(follower.available());
    for (const char* item : items) {
        EXPECT_TRUE(menu_item(*window, item)->associatedObjects().isEmpty()) << item;
    }
    const QModelIndex first = list()->model()->index(0, kLookColumn);
    EXPECT_TRUE(first.data(Qt::DecorationRole).value<QIcon>().isNull());
    EXPECT_TRUE(first.data(Qt::ToolTipRole).toString().isEmpty());
    QTest::keyClick(window, Qt::Key_F5);
    EXPECT_FALSE(follower.refreshing());
    EXPECT_EQ(poll_requests(), 2);
}

} // namespace
} // namespace kesvane::testing
