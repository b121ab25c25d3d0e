// Couriers suggested from the number: the offline rules in the main window
// (marked rows, the status bar's words, nothing ticked until taken, Ctrl+Enter
// and a click taking the first suggestion without querying), and kuaidi100's
// number recognition against the stand-in: unlisted couriers, one request
// per number, and a stalled request ended by typing on while the window
// keeps working.
#include "tests/app/main_window_fixture.h"
#include "tests/support/category_log.h"

#include "config/config.h"
#include "config/settings.h"
#include "couriers/catalogue.h"
#include "kuaidi100/autonumber_exchange.h"
#include "query/courier_suggester.h"
#include "text/gbk_codec.h"
#include "tools/standin/autonumber.h"
#include "tools/standin/poll_api.h"
#include "tools/standin/standin_sites.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <chrono>
#include <mutex>

namespace kesvane::testing {
namespace {

using namespace std::chrono_literals;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

int row(const char* name) {
    return courier_index_by_name(gbk(name));
}

bool marked(const QListWidget* list, int index) {
    const QListWidgetItem* item = list->item(index);
    return item->font().bold() &&
           item->data(Qt::AccessibleDescriptionRole).toString() == text("建议");
}

std::vector<int> marked_rows(const QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->font().bold() ||
            !list->item(i)->data(Qt::AccessibleDescriptionRole).isNull()) {
            rows.push_back(i);
        }
    }
    return rows;
}

std::vector<int> ticked_rows(const QListWidget* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked) {
            rows.push_back(i);
        }
    }
    return rows;
}

class SuggestionInWindow : public MainWindowFixture {
protected:
    void type_number(const char* number) {
        number_box()->setFocus();
        number_box()->clear();
        QTest::keyClicks(number_box(), QString::fromLatin1(number));
    }
    bool wait_status(const QString& expected) {
        return wait_until([&] { return window->status_text(1) == expected; }, 5000);
    }
    CourierSuggester& suggester() { return window->courier_suggester(); }
};

TEST_F(SuggestionInWindow, OfflineRulesMarkTheRowAndTickNothing) {
    struct Case {
        const char* number;
        const char* courier;
        const char* words;
    };
    const Case cases[] = {
        {"EA123456785CN", "EMS", "可能是：EMS"},
        {"ra123456785cn", "中国邮政", "可能是：中国邮政"},
        {"SF1234567890123", "顺丰", "可能是：顺丰"},
    };
    tick(row("中通"));
    for (const Case& c : cases) {
        type_number(c.number);
        ASSERT_TRUE(wait_status(text(c.words)))
            << c.number << " shows " << window->status_text(1).toStdString();
        EXPECT_EQ(marked_rows(couriers()), std::vector<int>{row(c.courier)}) << c.number;
        EXPECT_TRUE(marked(couriers(), row(c.courier))) << c.number;
        EXPECT_EQ(ticked_rows(couriers()), std::vector<int>{row("中通")}) << c.number;
        EXPECT_EQ(couriers()->currentRow(), row("中通")) << c.number;
    }
}

TEST_F(SuggestionInWindow, BadCheckDigitGivesTheHintAndNothingToTake) {
    type_number("EA123456784CN");
    ASSERT_TRUE(wait_status(text("单号校验位不符，请核对")));
    EXPECT_TRUE(marked_rows(couriers()).empty());
    EXPECT_FALSE(suggester().accept());
    QTest::mouseClick(find_control<QLabel>(window, "status_part_1"), Qt::LeftButton);
    EXPECT_TRUE(ticked_rows(couriers()).empty());
}

TEST_F(SuggestionInWindow, CtrlEnterTakesTheSuggestionAloneAndQueriesNothing) {
    tick(row("中通"));
    tick(row("申通"));
    const auto navigations = pane->navigations; // the welcome page
    type_number("SF1234567890123");
    ASSERT_TRUE(wait_status(text("可能是：顺丰")));
    QTest::keyClick(number_box(), Qt::Key_Return, Qt::ControlModifier);
    // Unticking the others is what makes 顺丰 the courier a query takes.
    EXPECT_EQ(ticked_rows(couriers()), std::vector<int>{row("顺丰")});
    EXPECT_EQ(couriers()->currentRow(), row("顺丰"));
    EXPECT_EQ(pane->navigations, navigations);
    EXPECT_TRUE(query_button()->isEnabled());
    EXPECT_TRUE(messages->messages.empty());
    // The keypad's Enter too.
    tick(row("中通"));
    QTest::keyClick(number_box(), Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(ticked_rows(couriers()), std::vector<int>{row("顺丰")});
    EXPECT_EQ(pane->navigations, navigations);
}

TEST_F(SuggestionInWindow, ClickOnTheWordsTakesItOnlyWhileTheyShow) {
    auto* words = find_control<QLabel>(window, "status_part_1");
    type_number("EA123456785CN");
    ASSERT_TRUE(wait_status(text("可能是：EMS")));
    // The pane wrote over the words: a click on its words takes nothing.
    pane->show_status(QStringLiteral("http://example.org/x"));
    QTest::mouseClick(words, Qt::LeftButton);
    EXPECT_TRUE(ticked_rows(couriers()).empty());
    // The same number settling again brings the words back.
    QTest::keyClick(number_box(), Qt::Key_Backspace);
    QTest::keyClicks(number_box(), QStringLiteral("N"));
    ASSERT_TRUE(wait_status(text("可能是：EMS")));
    QTest::mouseClick(words, Qt::LeftButton);
    EXPECT_EQ(ticked_rows(couriers()), std::vector<int>{row("EMS")});
    EXPECT_EQ(couriers()->currentRow(), row("EMS"));
}

TEST_F(SuggestionInWindow, TypingClearsTheMarksAtOnceAndTheWordsDoNotBlink) {
    QSignalSpy words(&suggester(), &CourierSuggester::statusTextChanged);
    type_number("SF1234567890123");
    ASSERT_TRUE(wait_status(text("可能是：顺丰")));
    // Fifteen keys, one settled number: the words were written once.
    EXPECT_EQ(words.count(), 1);
    EXPECT_TRUE(marked(couriers(), row("顺丰")));

    QTest::keyClicks(number_box(), QStringLiteral("4"));
    EXPECT_TRUE(marked_rows(couriers()).empty()) << "marks stay for a number that is gone";
    EXPECT_EQ(window->status_text(1), text("可能是：顺丰"))
        << "the words wait for the number to settle";
    EXPECT_FALSE(suggester().accept()) << "SF and 14 digits suggests nothing";
    EXPECT_TRUE(ticked_rows(couriers()).empty());
    ASSERT_TRUE(wait_status(QString()));

    // Short numbers are not looked at.
    CategoryLog log("kesvane.net", "debug");
    type_number("EA123");
    ASSERT_TRUE(log.wait_for("settled for \"EA123\""));
    EXPECT_EQ(window->status_text(1), QString());
    EXPECT_TRUE(marked_rows(couriers()).empty());
}

TEST_F(SuggestionInWindow, CtrlEnterBeforeTheNumberSettlesTakesTheRulesAtOnce) {
    type_number("EA123456785CN");
    QTest::keyClick(number_box(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(ticked_rows(couriers()), std::vector<int>{row("EMS")});
    EXPECT_EQ(window->status_text(1), text("可能是：EMS"));
}

// kuaidi100's recognition, through the stand-in, on a bare number box and
// courier list; the asking is wrapped to see how each request ends.
class SuggestionFromRecognition : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sites.start());
        sites.export_environment();
        reload_config();
        for (const CourierEntry& entry : courier_catalogue()) {
            auto* item = new QListWidgetItem(
                QString::fromUtf8(entry.name.data(), static_cast<int>(entry.name.size())),
                &couriers);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        NumberRecognition recognition{
            [] { return true; },
            [this](const std::string& number, const RequestControl& control) {
                auto answer = ask_autonumber(read_settings().text.kuaidi100_autonumber_url, number,
                                             standin::kPollTestKey, control);
                std::lock_guard lock(ends_mutex);
                ends.push_back(number + ":" + (answer.ok() ? "answer" : answer.failure().detail));
                return answer;
            }};
        suggester = std::make_unique<CourierSuggester>(&number, &couriers, recognition);
        QObject::connect(suggester.get(), &CourierSuggester::statusTextChanged,
                         [this](const QString& text) { words = text; });
    }
    void TearDown() override {
        suggester.reset();
        sites.stop();
        reload_config();
    }

    void type(const char* number_text) {
        number.clear();
        QTest::keyClicks(&number, QString::fromLatin1(number_text));
    }
    std::vector<std::string> ended() {
        std::lock_guard lock(ends_mutex);
        return ends;
    }
    size_t requests_for(const std::string& number_text) {
        size_t count = 0;
        for (const auto& request : sites.requests()) {
            count += request.target.find("num=" + number_text + "&") != std::string::npos;
        }
        return count;
    }

    StandinSites sites;
    QLineEdit number;
    QListWidget couriers;
    std::unique_ptr<CourierSuggester> suggester;
    QString words;
    std::mutex ends_mutex;
    std::vector<std::string> ends;
};

TEST_F(SuggestionFromRecognition, ListedAndUnlistedCouriersOneRequestANumber) {
    type("3101234567890");
    ASSERT_TRUE(wait_until([&] { return words == text("可能是：韵达、京东物流"); }, 5000))
        << words.toStdString();
    EXPECT_EQ(marked_rows(&couriers), std::vector<int>{row("韵达")});
    EXPECT_TRUE(ticked_rows(&couriers).empty());

    // Gone and back: the answer is kept, nobody is asked again.
    QTest::keyClicks(&number, QStringLiteral("1"));
    QTest::keyClick(&number, Qt::Key_Backspace);
    ASSERT_TRUE(wait_until([&] { return marked(&couriers, row("韵达")); }, 5000));
    EXPECT_EQ(requests_for("3101234567890"), 1u);
    EXPECT_TRUE(suggester->accept());
    EXPECT_EQ(ticked_rows(&couriers), std::vector<int>{row("韵达")});

    // Only unlisted: named, nothing to tick.
    type("JDVA00123456789");
    ASSERT_TRUE(wait_until([&] { return words == text("可能是：京东物流"); }, 5000));
    EXPECT_TRUE(marked_rows(&couriers).empty());
    EXPECT_FALSE(suggester->accept());
    EXPECT_EQ(ticked_rows(&couriers), std::vector<int>{row("韵达")});
}

TEST_F(SuggestionFromRecognition, CertainRulesAskNobody) {
    type("EA123456785CN");
    ASSERT_TRUE(wait_until([&] { return words == text("可能是：EMS"); }, 5000));
    // A number that must be asked, after it: once its request has ended, a
    // request for the first would have been sent and ended before it.
    type("3101234567890");
    ASSERT_TRUE(wait_until([&] { return !ended().empty(); }, 30000));
    EXPECT_EQ(requests_for("EA123456785CN"), 0u);
    EXPECT_EQ(ended(), std::vector<std::string>{"3101234567890:answer"});
}

TEST_F(SuggestionFromRecognition, StalledRequestIsEndedByTypingOnAndNeverHoldsTheWindow) {
    type("STALL1");
    ASSERT_TRUE(wait_until([&] { return requests_for("STALL1") == 1; }, 5000));
    ASSERT_TRUE(wait_until([&] { return suggester->asking(); }, 2000));

    // The window goes on: a timer runs, keys are taken, at once.
    QElapsedTimer clock;
    clock.start();
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(10);
    ASSERT_TRUE(wait_until([&] { return ticks >= 10; }, 2000));
    QTest::keyClicks(&number, QStringLiteral("2"));
    EXPECT_EQ(number.text(), QStringLiteral("STALL12"));
    EXPECT_LT(clock.elapsed(), 1500);

    // The first request ends as cancelled, the settled number is asked.
    ASSERT_TRUE(wait_until(
        [&] {
            return ended() == std::vector<std::string>{"STALL1:" + std::string(kCancelledDetail)};
        },
        2000));
    ASSERT_TRUE(wait_until([&] { return requests_for("STALL12") == 1; }, 5000));

    // A sample number typed over the stalled one is answered.
    type("70123456789012");
    ASSERT_TRUE(wait_until([&] { return words == text("可能是：汇通、中通、圆通"); }, 5000))
        << words.toStdString();
    EXPECT_EQ(marked_rows(&couriers), (std::vector<int>{row("中通"), row("汇通"), row("圆通")}));
    const auto all = ended();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all[1], "STALL12:" + std::string(kCancelledDetail));
    EXPECT_TRUE(ticked_rows(&couriers).empty());

    // Going away during a stall takes no longer than the cancel.
    type("STALL3");
    ASSERT_TRUE(wait_until([&] { return requests_for("STALL3") == 1; }, 5000));
    clock.restart();
    suggester.reset();
    EXPECT_LT(clock.elapsed(), 1500);
}

} // namespace
} // namespace kesvane::testing
