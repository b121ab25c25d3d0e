// Desktop notifications over D-Bus.
#include "app/desktop_notifier.h"

#include "base/log_categories.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QVariantMap>

namespace kesvane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

void DesktopNotifier::notify(const QString& parcel, const QString& summary, const QString& body) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcNotify) << "no notification shown: no session bus:" << bus.lastError().message();
        return;
    }
    if (!listening_) {
        // Any sender: the server's unique name changes when it restarts.
        listening_ = bus.connect(QString(), kPath, kInterface, QStringLiteral("ActionInvoked"),
                                 this, SLOT(action_invoked(uint, QString)));
        bus.connect(QString(), kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                    SLOT(notification_closed(uint, uint)));
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.example.kesvane.Kesvane"));
    call << QStringLiteral("Kesvane") << ids_.value(parcel, 0u)
         << QStringLiteral("org.example.kesvane.Kesvane") << summary << body
         << QStringList{QStringLiteral("default"), QString::fromUtf8("查看")} << hints
         << qint32(-1);
    // Not waited for: a slow or missing server never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, parcel](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    qCInfo(lcNotify) << "no notification shown:" << reply.error().name()
                                     << reply.error().message();
                    return;
                }
                const uint id = reply.value();
                ids_.insert(parcel, id);
                parcels_.insert(id, parcel);
            });
}

void DesktopNotifier::action_invoked(uint id, const QString& action) {
    const auto found = parcels_.constFind(id);
    if (found != parcels_.constEnd() && action == QLatin1String("default")) {
        emit activated(*found);
    }
}

void DesktopNotifier::notification_closed(uint id, uint) {
    // The id stays known: some servers send the action after the close.
    const auto found = parcels_.constFind(id);
    if (found != parcels_.constEnd() && ids_.value(*found) == id) {
        ids_.remove(*found);
    }
}

} // namespace kesvane
