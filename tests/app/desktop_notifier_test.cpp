// Desktop notifications against a notification server on a private session
// bus: the server is restarted under the notifier, as happens when a desktop
// session's server crashes or is replaced.
#include "app/desktop_notifier.h"
#include "tests/support/scoped_env.h"
#include "tests/support/wait.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kesvane {
namespace {

using testing::wait_until;

const QString kServer = QStringLiteral(KESVANE_TESTS_DIR "/e2e/notification_server.py");

class NotifierOnPrivateBus : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.isValid());
        bus_.start(QStringLiteral("dbus-daemon"),
                   {QStringLiteral("--session"), QStringLiteral("--nofork"),
                    QStringLiteral("--print-address=1")});
        ASSERT_TRUE(bus_.waitForStarted());
        ASSERT_TRUE(wait_until([this] { return bus_.canReadLine(); }));
        const QByteArray address = bus_.readLine().trimmed();
        // The notifier talks to the session bus, opened on first use.
        env_.set("DBUS_SESSION_BUS_ADDRESS", address.toStdString());
        ASSERT_TRUE(QDBusConnection::sessionBus().isConnected());
    }
    void TearDown() override {
        stop_server();
        bus_.kill();
        bus_.waitForFinished();
    }

    // Starts a server that records into `name`; returns once it owns its
    // name on the bus and this process has seen it do so.
    void start_server(const QString& name, bool markup) {
        stop_server();
        record_ = folder_.filePath(name);
        QDBusServiceWatcher owner(QStringLiteral("org.freedesktop.Notifications"),
                                  QDBusConnection::sessionBus(),
                                  QDBusServiceWatcher::WatchForRegistration);
        bool registered = false;
        QObject::connect(&owner, &QDBusServiceWatcher::serviceRegistered,
                         [&registered] { registered = true; });
        QStringList arguments{kServer, QStringLiteral("--record"), record_};
        if (markup) {
            arguments << QStringLiteral("--markup");
        }
        server_.start(QStringLiteral("/usr/bin/python3"), arguments);
        ASSERT_TRUE(server_.waitForStarted());
        ASSERT_TRUE(wait_until([&registered] { return registered; }, 30000));
    }
    void stop_server() {
        if (server_.state() != QProcess::NotRunning) {
            server_.kill();
            server_.waitForFinished();
        }
    }

    // The Notify calls the running server has received.
    QList<QJsonObject> received() const {
        QList<QJsonObject> calls;
        QFile file(record_);
        if (file.open(QIODevice::ReadOnly)) {
            while (!file.atEnd()) {
                calls.append(QJsonDocument::fromJson(file.readLine()).object());
            }
        }
        return calls;
    }
    // Returns the count-th call once the notifier has also handled the
    // server's answer to it: a blocking call on the same connection returns
    // after that answer arrived, and the event loop then delivers it.
    QJsonObject wait_for_call(int count) {
        EXPECT_TRUE(wait_until([&] { return received().size() >= count; }, 30000));
        const QDBusMessage ask =
            QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.Notifications"),
                                           QStringLiteral("/org/freedesktop/Notifications"),
                                           QStringLiteral("org.freedesktop.Notifications"),
                                           QStringLiteral("GetServerInformation"));
        QDBusConnection::sessionBus().call(ask);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QList<QJsonObject> calls = received();
        return calls.size() >= count ? calls.at(count - 1) : QJsonObject{};
    }

    testing::ScopedEnv env_;
    QTemporaryDir folder_;
    QProcess bus_;
    QProcess server_;
    QString record_;
};

TEST_F(NotifierOnPrivateBus, ANewServerGetsNoOldIdsAndMarkupOnlyWhenItReadsIt) {
    DesktopNotifier notifier;
    int activations = 0;
    QObject::connect(&notifier, &DesktopNotifier::activated, [&activations] { ++activations; });

    start_server(QStringLiteral("first.jsonl"), false);
    notifier.notify(QStringLiteral("ZT1"), QStringLiteral("已签收"), QStringLiteral("a<b&c"));
    QJsonObject call = wait_for_call(1);
    EXPECT_EQ(call.value(QStringLiteral("body")).toString(), QStringLiteral("a<b&c"));
    EXPECT_EQ(call.value(QStringLiteral("replaces_id")).toInt(), 0);
    notifier.notify(QStringLiteral("ZT1"), QStringLiteral("派件中"), QStringLiteral("b"));
    call = wait_for_call(2);
    EXPECT_EQ(call.value(QStringLiteral("replaces_id")).toInt(), 1) << "replaces its own";

    // The server restarts and numbers from 1 again: id 1 may now be another
    // program's notification.
    start_server(QStringLiteral("second.jsonl"), true);
    notifier.notify(QStringLiteral("ZT1"), QStringLiteral("已签收"), QStringLiteral("x<y"));
    call = wait_for_call(1);
    EXPECT_EQ(call.value(QStringLiteral("replaces_id")).toInt(), 0);
    EXPECT_EQ(call.value(QStringLiteral("body")).toString(), QStringLiteral("x&lt;y"));

    // A parcel whose row is gone is forgotten.
    notifier.keep_only({});
    notifier.notify(QStringLiteral("ZT1"), QStringLiteral("已签收"), QStringLiteral("z"));
    call = wait_for_call(2);
    EXPECT_EQ(call.value(QStringLiteral("replaces_id")).toInt(), 0);
    EXPECT_EQ(activations, 0);
}

} // namespace
} // namespace kesvane
