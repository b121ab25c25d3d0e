// Desktop notifications through org.freedesktop.Notifications on the
// session bus: one notification per parcel (a newer one replaces it), with a
// "default" action that comes back as `activated`. Without a session bus or
// a notification server nothing is shown and the reason goes to the log.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

class QDBusServiceWatcher;

namespace kesvane {

class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    // `parcel` names what the notification is about; a second one for the
    // same parcel replaces the first. The body is plain text.
    void notify(const QString& parcel, const QString& summary, const QString& body);

    // Only these parcels are still in the list: what is kept of the others
    // goes.
    void keep_only(const QSet<QString>& parcels);

    // Whether any notification shown is still remembered.
    bool remembers_any() const { return !ids_.isEmpty(); }

signals:
    // The user chose the notification's default action.
    void activated(const QString& parcel);

private slots:
    void action_invoked(uint id, const QString& action);
    void notification_closed(uint id, uint reason);

private:
    struct Pending {
        QString parcel;
        QString summary;
        QString body;
    };
    void ask_capabilities();
    void send(const Pending& notice);
    void server_changed();

    bool listening_ = false;
    QDBusServiceWatcher* server_watch_ = nullptr;
    // What the server said it can do; unknown until it answered once.
    std::optional<QStringList> capabilities_;
    bool asking_ = false;
    QList<Pending> waiting_;
    // Ids are the server's: they mean nothing to the next server.
    QHash<QString, uint> ids_;
    QHash<uint, QString> parcels_;
};

} // namespace kesvane
