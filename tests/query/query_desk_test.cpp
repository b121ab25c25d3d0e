// The query form on its own: a QueryDesk on bare controls, a recording pane
// and recorded notices, with no main window. What reaches the pane and what
// the user is told, for each way a query can go.
#include "config/settings.h"
#include "query/query_desk.h"

#include "base/notices.h"
#include "config/config.h"
#include "couriers/addresses.h"
#include "couriers/catalogue.h"
#include "couriers/report_page.h"
#include "tests/net/raw_http_server.h"
#include "tests/support/category_log.h"
#include "tests/support/recording_pane.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_run_dir.h"
#include "tests/support/wait.h"
#include "text/gbk_codec.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kesvane::testing {
namespace {

// One recorded notice, with text and title turned from GBK into UTF-8 so cases can compare them
// with UTF-8 literals; question is true only for what came through ask or ask_aside.
struct Told {
    std::string text; // UTF-8
    std::string title;
    Tone tone;
    bool question;
};

// Records every notice and answers OK.
class RecordedNotices : public Notices {
public:
    // Recorded with question false; nothing is shown.
    void tell(const std::string& text, const std::string& title, Tone tone) override {
        told.push_back({gbk_to_utf8(text), gbk_to_utf8(title), tone, false});
    }
    // Every question is answered yes, so any confirmation the desk asks for goes ahead.
    bool ask(const std::string& text, const std::string& title, Tone tone) override {
        told.push_back({gbk_to_utf8(text), gbk_to_utf8(title), tone, true});
        return true;
    }
    // The notice is recorded through tell, and done then runs at once inside this call, so code
    // waiting for the notice to close carries on before tell_aside returns.
    void tell_aside(const std::string& text, const std::string& title, Tone tone,
                    std::function<void()> done) override {
        tell(text, title, tone);
        if (done) {
            done();
        }
    }
    // Answered through ask, so done always gets true straight away.
    void ask_aside(const std::string& text, const std::string& title, Tone tone,
                   std::function<void(bool)> done) override {
        done(ask(text, title, tone));
    }
    // Notices in the order they came; each case in EachWayAQueryGoes clears it first.
    std::vector<Told> told;
};

// The controls a QueryDesk works on, on a plain widget.
struct BareForm {
    // One unchecked, user-checkable row per catalogue entry in catalogue order, so a row index is
    // the catalogue index that kStoIndex and the like name.
    BareForm() {
        for (const CourierEntry& entry : courier_catalogue()) {
            auto* item = new QListWidgetItem(
                QString::fromUtf8(entry.name.data(), static_cast<int>(entry.name.size())),
                couriers);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        // No current row to start with, matching the -1 cases.
        couriers->setCurrentRow(-1);
    }
    // The braced list fills QueryControls by position, so this order must follow the order
    // QueryControls takes them in.
    QueryControls controls() {
        return {number, couriers, query, stop, clear, captcha, captcha_picture, refresh};
    }

    // Declared before the control pointers, because members are made in declaration order and each
    // new control needs window to exist already; window also owns and deletes them.
    QWidget window;
    QLineEdit* number = new QLineEdit(&window);
    QListWidget* couriers = new QListWidget(&window);
    QPushButton* query = new QPushButton(&window);
    QPushButton* stop = new QPushButton(&window);
    QPushButton* clear = new QPushButton(&window);
    QLineEdit* captcha = new QLineEdit(&window);
    QLabel* captcha_picture = new QLabel(&window);
    QPushButton* refresh = new QPushButton(&window);
};

class QueryDeskTest : public ::testing::Test {
protected:
    // The environment is set before the desk is made, because read_settings is read once, at
    // construction, for the desk's addresses.
    void SetUp() override {
        // Every outside site is a closed port: the API road's worker gets no
        // reply and still writes its page.
        testing::ScopedEnv::Values values;
        for (const char* name :
             {"KESVANE_KUAIDI100_API_URL", "KESVANE_STO_QUERY_URL", "KESVANE_KUAIDI100_WAP_URL",
              "KESVANE_KUAIDI100_SITE_URL", "KESVANE_KUAIDI100_WEB_URL",
              "KESVANE_CHINA_POST_SITE_URL", "KESVANE_EMS_SITE_URL"}) {
            values.push_back({name, "http://127.0.0.1:9"});
        }
        values.push_back({"KESVANE_KUAIDI100_CUSTOMER", std::nullopt});
        values.push_back({"KESVANE_KUAIDI100_QUERY_KEY", std::nullopt});
        env.set_all(values);
        // The desk keeps these settings; a later change to the environment reaches it only through
        // apply_settings, as the Stop test does.
        desk = std::make_unique<QueryDesk>(form.controls(), pane, notices, read_settings());
        // Each query the desk sends is recorded as number|company in UTF-8; a case that navigates
        // expects exactly one.
        QObject::connect(desk.get(), &QueryDesk::numberQueried,
                         [this](const std::string& number, const std::string& company) {
                             queried.push_back(gbk_to_utf8(number) + "|" + gbk_to_utf8(company));
                         });
    }

    // Runs while pane, notices and form still exist, since fixture members are destroyed only
    // after TearDown returns.
    void TearDown() override { desk->end_at_shutdown(); }

    // Declared first, so it is destroyed last and the environment comes back only after the desk
    // and the rest are gone.
    testing::ScopedEnv env;
    TempRunDir run_dir;
    BareForm form;
    RecordingPane pane;
    RecordedNotices notices;
    std::unique_ptr<QueryDesk> desk;
    std::vector<std::string> queried;
};

TEST_F(QueryDeskTest, EachWayAQueryGoes) {
    struct Case {
        const char* what;
        const char* number;
        int ticked;  // -1: none
        int current; // -1: none
        std::string navigated;
        const char* told; // UTF-8; nullptr: nothing told
        Tone tone;
        bool query_back_at_once;
    };
    // The API road ends by showing the report page its worker wrote, so that file's path is the
    // navigation it expects.
    const std::string report = report_path();
    const Case cases[] = {
        {"empty number", "", kStoIndex, kStoIndex, "", "请输入快递单号！", Tone::exclamation, true},
        {"no courier highlighted", "268", -1, -1, "", "请选择欲查询的快递公司！", Tone::plain,
         true},
        {"highlighted, not ticked", "268", -1, 0, "", "请选择欲查询的快递公司！", Tone::plain,
         true},
        {"page road 申通", " 268 ", kStoIndex, kStoIndex, sto_result_address(config(), "268"),
         nullptr, Tone::plain, false},
        {"page road 顺丰", "SF1", kSfIndex, kSfIndex, sf_result_address(config(), "SF1"), nullptr,
         Tone::plain, false},
        {"page road EMS", "E1", kEmsIndex, kEmsIndex, ems_page_address(config()), nullptr,
         Tone::plain, false},
        {"API road 中通", "75", 0, 0, report, nullptr, Tone::plain, false},
        {"China Post without a captcha", "R1", kChinaPostIndex, kChinaPostIndex, "",
         "请输入验证码后进行查询！", Tone::exclamation, true},
    };
    // Every piece of state a case looks at is reset first. The query button is already back,
    // because the previous case ended with finish_load.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pane.navigations.clear();
        notices.told.clear();
        queried.clear();
        for (int row = 0; row < form.couriers->count(); ++row) {
            form.couriers->item(row)->setCheckState(row == c.ticked ? Qt::Checked : Qt::Unchecked);
        }
        // -1 clears the current row. A case with ticked -1 matches no row, so every row is left
        // unchecked.
        form.couriers->setCurrentRow(c.current);
        form.number->setText(QString::fromUtf8(c.number));

        desk->run_query();

        // A navigation may come later from the API road's worker, so it is waited for rather than
        // read at once.
        if (!c.navigated.empty()) {
            ASSERT_TRUE(wait_until([&] { return !pane.navigations.empty(); }));
            EXPECT_EQ(pane.navigations.back(), c.navigated);
            EXPECT_EQ(queried.size(), 1u);
        } else {
            // Queued events are run once so a late navigation would show before it is ruled out.
            QApplication::processEvents();
            EXPECT_TRUE(pane.navigations.empty());
        }
        if (c.told == nullptr) {
            EXPECT_TRUE(notices.told.empty());
        } else {
            ASSERT_EQ(notices.told.size(), 1u);
            EXPECT_EQ(notices.told[0].text, c.told);
            EXPECT_EQ(notices.told[0].tone, c.tone);
            EXPECT_FALSE(notices.told[0].question);
        }
        // Query comes back at once when nothing was sent, else when the
        // pane has loaded.
        EXPECT_EQ(form.query->isEnabled(), c.query_back_at_once);
        // Stands in for the pane finishing its load, which gives Query back after a sent query;
        // where nothing was sent it is already enabled.
        pane.finish_load();
        EXPECT_TRUE(form.query->isEnabled());
    }
}

TEST_F(QueryDeskTest, StopGivesQueryBackAndDropsTheWorkersPage) {
    // An API that takes the request and never answers: the worker is under
    // way when Stop comes.
    RawHttpServer silent([](const RecordedRequest&) { return ScriptedReply{"", true}; });
    // The desk read its settings in SetUp, so the new API address reaches it only through
    // apply_settings.
    env.set("KESVANE_KUAIDI100_API_URL", silent.url(""));
    desk->apply_settings(read_settings());
    CategoryLog log("kesvane.net", "debug");
    form.couriers->item(0)->setCheckState(Qt::Checked);
    form.couriers->setCurrentRow(0);
    form.number->setText(QStringLiteral("75"));
    desk->run_query();
    // The request has reached the server, so the worker is certainly waiting for a reply when Stop
    // comes.
    ASSERT_TRUE(wait_until([&] { return !silent.requests().empty(); }));
    desk->stop_query();
    EXPECT_TRUE(form.query->isEnabled());
    EXPECT_EQ(pane.stops, 1);
    // The worker's page is not shown once its answer is dropped.
    ASSERT_TRUE(log.wait_for("the API query was stopped; its answer is dropped"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(pane.navigations.empty());
}

TEST_F(QueryDeskTest, AnExchangeThatReachesNoServerLogsCurlsCode) {
    CategoryLog log("kesvane.net");
    form.couriers->item(0)->setCheckState(Qt::Checked);
    form.couriers->setCurrentRow(0);
    form.number->setText(QStringLiteral("75"));
    desk->run_query();
    ASSERT_TRUE(wait_until([&] { return !pane.navigations.empty(); }));
    // The page is the one the road has always shown; the cause is in the
    // log: libcurl's CURLE_COULDNT_CONNECT.
    const std::vector<std::string> lines = log.lines();
    // At the category's default level the failed exchange is the only line.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("the API query: exchange failed: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("(code 7)"), std::string::npos) << lines[0];
}

TEST_F(QueryDeskTest, ASavedRowFillsTheFormWithItsCourierAlone) {
    form.couriers->item(0)->setCheckState(Qt::Checked);
    // The company is passed in GBK and matched against the list's names; the row where 圆通 stands
    // becomes current and the sole ticked row.
    desk->fill_form("YT1", gbk("圆通"));
    EXPECT_EQ(form.number->text(), QStringLiteral("YT1"));
    EXPECT_EQ(form.couriers->currentRow(), 5);
    for (int row = 0; row < form.couriers->count(); ++row) {
        EXPECT_EQ(form.couriers->item(row)->checkState() == Qt::Checked, row == 5) << row;
    }
    // A company that is no courier of the list changes nothing.
    desk->fill_form("X", gbk("没有这家"));
    EXPECT_EQ(form.number->text(), QStringLiteral("YT1"));
}

} // namespace
} // namespace kesvane::testing
