// The settings window from the main window's menu: what it shows, what OK
// writes and how the next query goes, what the environment fixes, and the
// status bar's word when the original road fails. A recording pane and no
// secret store (no session bus), so the key falls back to the file.
#include "tests/app/main_window_fixture.h"

#include "app/settings/settings_holder.h"
#include "app/settings/settings_window.h"
#include "app/tray_keeper.h"
#include "config/config.h"
#include "config/config_file.h"
#include "query/query_desk.h"
#include "saved/saved_numbers.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace kesvane::testing {
namespace {

namespace fs = std::filesystem;

class SettingsWindowTest : public MainWindowFixture {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kesvane-settings-window-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        env.set_all({{"XDG_CONFIG_HOME", root_},
                     {"XDG_CONFIG_DIRS", root_ + "/system"},
                     {"DBUS_SESSION_BUS_ADDRESS", std::nullopt},
                     {"KESVANE_QUERY_ROAD", std::nullopt},
                     {"KESVANE_KUAIDI100_CUSTOMER", std::nullopt},
                     {"KESVANE_KUAIDI100_QUERY_KEY", std::nullopt},
                     {"KESVANE_FOLLOW_AUTO_REFRESH", std::nullopt},
                     {"KESVANE_FOLLOW_SET_ASIDE_DAYS", std::nullopt},
                     {"KESVANE_KUAIDI100_SITE_URL", "http://127.0.0.1:9"},
                     {"KESVANE_KUAIDI100_WEB_URL", "http://127.0.0.1:9"}});
        MainWindowFixture::SetUp();
    }
    void TearDown() override {
        MainWindowFixture::TearDown();
        set_secret_query_key("");
        fs::remove_all(root_);
    }

    std::string file() const { return settings_file_path(); }
    std::string file_text() const {
        std::ifstream in(file(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Opens 文件 → 设置 and runs `act` on the window once it is up; the
    // window must be closed by `act` (OK, Cancel or Esc).
    void with_settings(const std::function<void(SettingsWindow&)>& act) {
        bool acted = false;
        auto* poll = new QTimer(window);
        QObject::connect(poll, &QTimer::timeout, [&, poll] {
            auto* open = qobject_cast<SettingsWindow*>(QApplication::activeModalWidget());
            if (open == nullptr || acted) {
                return;
            }
            acted = true;
            poll->stop();
            act(*open);
        });
        poll->start(20);
        menu_item(*window, "设置(&O)…")->trigger();
        delete poll;
        ASSERT_TRUE(acted);
    }

    QString status_text() const {
        QStringList texts;
        for (const QLabel* part : window->statusBar()->findChildren<QLabel*>()) {
            texts << part->text();
        }
        return texts.join(u'|');
    }

    std::string root_;
};

TEST_F(SettingsWindowTest, OpensWithTheRoadInForceAndTheDefaults) {
    with_settings([](SettingsWindow& settings) {
        EXPECT_EQ(settings.windowTitle(), QString::fromUtf8("设置"));
        EXPECT_TRUE(settings.controls().classic->isChecked());
        EXPECT_FALSE(settings.controls().auto_refresh->isChecked());
        EXPECT_TRUE(settings.controls().notifications->isChecked());
        EXPECT_EQ(settings.controls().key->echoMode(), QLineEdit::Password);
        QTest::mouseClick(settings.controls().show_key, Qt::LeftButton);
        EXPECT_EQ(settings.controls().key->echoMode(), QLineEdit::Normal);
        // Esc is 取消.
        QTest::keyClick(&settings, Qt::Key_Escape);
    });
    EXPECT_FALSE(fs::exists(file()));
}

TEST_F(SettingsWindowTest, WithoutANotificationAreaTheTraySwitchIsGreyedWithItsReason) {
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        GTEST_SKIP() << "this desktop has a notification area";
    }
    with_settings([](SettingsWindow& settings) {
        EXPECT_FALSE(settings.controls().keep_in_tray->isChecked()) << "off by default";
        settings.controls().auto_refresh->setChecked(true);
        EXPECT_FALSE(settings.controls().keep_in_tray->isEnabled());
        EXPECT_EQ(settings.controls().tray_note->text(),
                  QString::fromUtf8("桌面没有通知区域，关闭窗口后不能在那里继续刷新。"));
        QTest::mouseClick(settings.controls().ok, Qt::LeftButton);
    });
    EXPECT_EQ(file_text().find("follow_keep_in_tray"), std::string::npos) << file_text();
    // Set another way all the same, it keeps nothing running.
    env.set_all({{"KESVANE_FOLLOW_AUTO_REFRESH", "on"}, {"KESVANE_FOLLOW_KEEP_IN_TRAY", "on"}});
    EXPECT_TRUE(window->settings().settings().follow.keep_in_tray);
    EXPECT_FALSE(window->tray().keeps_running());
}

TEST_F(SettingsWindowTest, WebRoadSavedToTheFileAndTakenAtTheNextQuery) {
    fs::create_directories(fs::path(file()).parent_path());
    std::ofstream(file()) << "; my own note\nems_site_url = http://127.0.0.1:9\n";
    window->settings().reload();
    with_settings([](SettingsWindow& settings) {
        settings.controls().web->setChecked(true);
        settings.controls().auto_refresh->setChecked(true);
        settings.controls().customer->setText(QStringLiteral("C1"));
        settings.controls().key->setText(QStringLiteral("K1"));
        QTest::mouseClick(settings.controls().ok, Qt::LeftButton);
    });
    const std::string text = file_text();
    EXPECT_EQ(text.find("; my own note\nems_site_url = http://127.0.0.1:9\n"), 0u) << text;
    for (const char* line :
         {"query_road = web\n", "follow_auto_refresh = on\n", "follow_notifications = on\n",
          "kuaidi100_customer = C1\n", "kuaidi100_query_key = K1\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    struct stat st {};
    ASSERT_EQ(::stat(file().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(config().query_road, "web");
    EXPECT_EQ(config().follow_auto_refresh, "on");

    // Every courier goes to kuaidi100's page, China Post without a captcha.
    for (const auto& [courier, number, address] :
         {std::tuple{"申通", "268123456789",
                     "http://127.0.0.1:9/chaxun?com=shentong&nu=268123456789"},
          std::tuple{"中通", "A&B 1", "http://127.0.0.1:9/chaxun?com=zhongtong&nu=A%26B%201"},
          std::tuple{"中国邮政", "EA123456789CN",
                     "http://127.0.0.1:9/chaxun?com=youzhengguonei&nu=EA123456789CN"}}) {
        SCOPED_TRACE(number);
        pane->navigations.clear();
        query(number, courier);
        ASSERT_FALSE(pane->navigations.empty());
        EXPECT_EQ(pane->navigations.back(), address);
        EXPECT_TRUE(messages->messages.empty());
        pane->finish_load();
    }
}

// The days after which parcels signed for leave the list: 7 until set, 0
// keeps them all; the list takes the new days at once.
TEST_F(SettingsWindowTest, SetAsideDaysAreSavedAndTakenByTheList) {
    const struct {
        int days;
        const char* line;
        const char* shown;
    } cases[] = {{3, "follow_set_aside_days = 3\n", "3"},
                 {0, "follow_set_aside_days = 0\n", "不收起"}};
    for (const auto& c : cases) {
        with_settings([&c](SettingsWindow& settings) {
            QSpinBox* days = settings.controls().set_aside_days;
            EXPECT_TRUE(days->isEnabled());
            days->setValue(c.days);
            EXPECT_EQ(days->text(), QString::fromUtf8(c.shown));
            QTest::mouseClick(settings.controls().ok, Qt::LeftButton);
        });
        EXPECT_NE(file_text().find(c.line), std::string::npos) << file_text();
        EXPECT_EQ(window->saved_numbers().shown().set_aside_days(), c.days);
    }
    with_settings([](SettingsWindow& settings) {
        EXPECT_EQ(settings.controls().set_aside_days->value(), 0);
        settings.reject();
    });
}

TEST_F(SettingsWindowTest, TheEnvironmentFixesAFieldAndItIsNotWritten) {
    env.set_all({{"KESVANE_QUERY_ROAD", "classic"}, {"KESVANE_KUAIDI100_QUERY_KEY", "ENVKEY"}});
    with_settings([](SettingsWindow& settings) {
        EXPECT_FALSE(settings.controls().web->isEnabled());
        EXPECT_TRUE(settings.controls().key->isReadOnly());
        EXPECT_EQ(settings.controls().key->text(), QStringLiteral("ENVKEY"));
        const auto notes = settings.findChildren<QLabel*>();
        EXPECT_TRUE(std::any_of(notes.begin(), notes.end(), [](const QLabel* note) {
            return note->text() ==
                   QString::fromUtf8("由环境变量 KESVANE_QUERY_ROAD 设定，这里不能更改");
        }));
        settings.controls().customer->setText(QStringLiteral("C2"));
        QTest::mouseClick(settings.controls().ok, Qt::LeftButton);
    });
    const std::string text = file_text();
    EXPECT_EQ(text.find("query_road"), std::string::npos) << text;
    EXPECT_EQ(text.find("ENVKEY"), std::string::npos) << text;
    EXPECT_NE(text.find("kuaidi100_customer = C2\n"), std::string::npos) << text;
}

// The secret store answers after OK has been pressed; what is typed
// meanwhile is not what was saved.
TEST_F(SettingsWindowTest, SavesWhatTheBoxesHeldWhenOkWasPressed) {
    with_settings([](SettingsWindow& settings) {
        const SettingsWindow::Controls& c = settings.controls();
        c.account->setChecked(true);
        c.customer->setText(QStringLiteral("C1"));
        c.key->setText(QStringLiteral("K1"));
        QTest::mouseClick(c.ok, Qt::LeftButton);
        c.web->setChecked(true);
        c.customer->setText(QStringLiteral("LATER"));
        c.key->setText(QStringLiteral("LATERKEY"));
    });
    const std::string text = file_text();
    for (const char* line :
         {"query_road = account\n", "kuaidi100_customer = C1\n", "kuaidi100_query_key = K1\n"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    }
    EXPECT_EQ(text.find("LATER"), std::string::npos) << text;
}

// With every value fixed, every note the window can show is shown: each text
// fits its control, and each control lies inside its group's frame, below
// the title and clear of the frame lines.
TEST_F(SettingsWindowTest, EveryTextFitsInsideItsGroup) {
    env.set_all({{"KESVANE_QUERY_ROAD", "classic"},
                 {"KESVANE_KUAIDI100_QUERY_KEY", "ENVKEY"},
                 {"KESVANE_KUAIDI100_CUSTOMER", "ENVC"},
                 {"KESVANE_FOLLOW_AUTO_REFRESH", "on"},
                 {"KESVANE_FOLLOW_NOTIFICATIONS", "off"},
                 {"KESVANE_FOLLOW_KEEP_IN_TRAY", "on"}});
    with_settings([](SettingsWindow& settings) {
        const auto groups = settings.findChildren<QGroupBox*>();
        ASSERT_EQ(groups.size(), 3);
        for (QWidget* control : settings.findChildren<QWidget*>()) {
            if (control->parentWidget() != &settings || qobject_cast<QGroupBox*>(control) ||
                !control->isVisible()) {
                continue;
            }
            const QRect place = control->geometry();
            SCOPED_TRACE(control->objectName().toStdString());
            if (auto* label = qobject_cast<QLabel*>(control); label && !label->text().isEmpty()) {
                const int width = label->contentsRect().width();
                if (label->wordWrap()) {
                    EXPECT_LE(label->heightForWidth(width), label->contentsRect().height());
                } else {
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), width);
                }
            }
            if (auto* button = qobject_cast<QAbstractButton*>(control)) {
                EXPECT_LE(button->sizeHint().width(), place.width());
            }
            for (const QGroupBox* group : groups) {
                if (group->geometry().contains(place.center())) {
                    const QRect inside = group->contentsRect().translated(group->pos());
                    EXPECT_TRUE(inside.contains(place))
                        << group->title().toStdString() << ": " << place.x() << "," << place.y()
                        << " " << place.width() << "x" << place.height() << " not inside "
                        << inside.x() << "," << inside.y() << " " << inside.width() << "x"
                        << inside.height();
                }
            }
        }
        settings.reject();
    });
}

// The edit boxes carry their labels' names for screen readers, and the
// buttons their captions without the shortcut letter.
TEST_F(SettingsWindowTest, BoxesCarryTheirLabelsNames) {
    with_settings([](SettingsWindow& settings) {
        const SettingsWindow::Controls& c = settings.controls();
        struct Case {
            QWidget* control;
            const char* name;
        };
        for (const Case& named : {Case{c.key, "授权码"}, Case{c.customer, "customer"},
                                  Case{c.show_key, "显示"}, Case{c.check, "验证"}}) {
            EXPECT_EQ(named.control->accessibleName(), QString::fromUtf8(named.name));
        }
        QTest::mouseClick(c.show_key, Qt::LeftButton);
        EXPECT_EQ(c.show_key->accessibleName(), QString::fromUtf8("隐藏"));
        settings.reject();
    });
}

// Lines logged under kesvane.config while it lives.
class ConfigLog {
public:
    ConfigLog() {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("kesvane.config.info=true"));
        previous_ = qInstallMessageHandler(&ConfigLog::handle);
    }
    ~ConfigLog() {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    static std::vector<std::string>& lines() {
        static std::vector<std::string> logged;
        return logged;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message) {
        if (context.category != nullptr && std::string(context.category) == "kesvane.config") {
            lines().push_back(message.toStdString());
        }
    }
    QtMessageHandler previous_ = nullptr;
};

// Without a session bus no secret store answers: the window says where the
// key goes instead, and the store's cause is logged under kesvane.config.
TEST_F(SettingsWindowTest, ASecretStoreFailureIsLoggedWithItsCause) {
    ConfigLog log;
    with_settings([](SettingsWindow& settings) {
        EXPECT_TRUE(wait_until([&] {
            return settings.controls().key_place->text().startsWith(
                QString::fromUtf8("没有可用的系统密钥环"));
        }));
        QTest::keyClick(&settings, Qt::Key_Escape);
    });
    const std::vector<std::string>& lines = ConfigLog::lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(
        lines[0].rfind("reading the key from the secret store: read failed: secret store: ", 0), 0u)
        << lines[0];
}

// No connection on the original API road: the page shows what came, and
// the status bar points at the settings once it is in.
TEST_F(SettingsWindowTest, AFailedOriginalRoadPointsAtTheSettings) {
    env.set("KESVANE_KUAIDI100_API_URL", "http://127.0.0.1:9");
    int failed = 0;
    QObject::connect(&window->query_desk(), &QueryDesk::originalRoadFailed, [&] { ++failed; });
    query("1234567890", "中通");
    ASSERT_TRUE(wait_until([&] {
        return !pane->navigations.empty() &&
               pane->navigations.back().find("temp.htm") != std::string::npos;
    }));
    EXPECT_EQ(failed, 0);
    pane->show_status(QString());
    pane->finish_load();
    EXPECT_EQ(failed, 1);
    const QString word =
        QString::fromUtf8("原有接口没有回应，可在 文件 → 设置 中改用快递100网页查询");
    EXPECT_TRUE(status_text().contains(word)) << status_text().toStdString();
    // The failure page's first link takes the focus as 查询 is disabled and
    // names itself; the word stays until the next query.
    pane->show_status(QStringLiteral("http://127.0.0.1:9/"));
    EXPECT_TRUE(status_text().contains(word)) << status_text().toStdString();
    env.set("KESVANE_QUERY_ROAD", "web");
    query("1234567890", "中通");
    pane->show_status(QStringLiteral("http://127.0.0.1:9/next"));
    EXPECT_FALSE(status_text().contains(word)) << status_text().toStdString();
    EXPECT_TRUE(status_text().contains(QStringLiteral("http://127.0.0.1:9/next")));
}

} // namespace
} // namespace kesvane::testing
