// Desktop notifications over D-Bus.
#include "app/desktop_notifier.h"

#include "base/log_categories.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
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
        server_watch_ =
            new QDBusServiceWatcher(kService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
        connect(server_watch_, &QDBusServiceWatcher::serviceOwnerChanged, this,
                &DesktopNotifier::server_changed);
    }
    const Pending notice{parcel, summary, body};
    if (capabilities_) {
        send(notice);
        return;
    }
    waiting_.append(notice);
    ask_capabilities();
}

void DesktopNotifier::keep_only(const QSet<QString>& parcels) {
    for (auto it = ids_.begin(); it != ids_.end();) {
        if (parcels.contains(it.key())) {
            ++it;
            continue;
        }
        parcels_.remove(it.value());
        it = ids_.erase(it);
    }
}

void DesktopNotifier::ask_capabilities() {
    if (asking_) {
        return;
    }
    asking_ = true;
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                             QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                asking_ = false;
                const QDBusPendingReply<QStringList> reply = *finished;
                if (reply.isError()) {
                    // No server: what waited is not shown, and the next
                    // notice asks again.
                    qCInfo(lcNotify) << "no notification shown:" << reply.error().name()
                                     << reply.error().message();
                    waiting_.clear();
                    return;
                }
                capabilities_ = reply.value();
                const QList<Pending> waiting = std::exchange(waiting_, {});
                for (const Pending& notice : waiting) {
                    send(notice);
                }
            });
}

void DesktopNotifier::send(const Pending& notice) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("org.example.kesvane.Kesvane"));
    // A server that reads markup would take "<" and "&" in a parcel's text
    // as markup; one that does not shows the text as it is.
    const QString body = capabilities_->contains(QStringLiteral("body-markup"))
                             ? notice.body.toHtmlEscaped()
                             : notice.body;
    call << QStringLiteral("Kesvane") << ids_.value(notice.parcel, 0u)
         << QStringLiteral("org.example.kesvane.Kesvane") << notice.summary << body
         << QStringList{QStringLiteral("default"), QString::fromUtf8("查看")} << hints
         << qint32(-1);
    // Not waited for: a slow or missing server never holds up the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    const QString parcel = notice.parcel;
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

void DesktopNotifier::server_changed() {
    // A new server hands out its own ids, maybe to another program's
    // notifications: ours must not replace them, nor a click on them count.
    ids_.clear();
    parcels_.clear();
    capabilities_.reset();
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
