// Desktop notifications through org.freedesktop.Notifications on the
// session bus: one notification per parcel (a newer one replaces it), with a
// "default" action that comes back as `activated`. Without a session bus or
// a notification server nothing is shown and the reason goes to the log.
#pragma once

#include <QHash>
#include <QObject>
#include <QString>

namespace kesvane {

class DesktopNotifier : public QObject {
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    // `parcel` names what the notification is about; a second one for the
    // same parcel replaces the first.
    void notify(const QString& parcel, const QString& summary, const QString& body);

signals:
    // The user chose the notification's default action.
    void activated(const QString& parcel);

private slots:
    void action_invoked(uint id, const QString& action);
    void notification_closed(uint id, uint reason);

private:
    bool listening_ = false;
    QHash<QString, uint> ids_;
    QHash<uint, QString> parcels_;
};

} // namespace kesvane
