#ifndef SYSTEMDEVICEINFO_H
#define SYSTEMDEVICEINFO_H

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QVariantMap>

// The lock state: whether the login session this process runs in is locked,
// as systemd-logind publishes it in the session's LockedHint property.
//
// The session is found with the manager's GetSessionByPID for our own
// process id; its LockedHint is read then and kept up to date from the
// session's PropertiesChanged signal, so asking costs no bus round trip.
// A restarted logind (a system upgrade restarts it) has another connection,
// so the session is looked up, its hint read again and its signals followed
// on the new connection whenever the well-known name gets a new owner. Without a bus,
// without logind, or outside any session, the device counts as unlocked;
// while logind is away, the last state it gave holds.
class SystemDeviceInfo : public QObject
{
    Q_OBJECT

public:
    explicit SystemDeviceInfo(const QDBusConnection &bus = QDBusConnection::systemBus(),
                              QObject *parent = nullptr);

    bool isDeviceLocked() const;

private slots:
    void logindOwnerChanged(const QString &service, const QString &oldOwner,
                            const QString &newOwner);
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                  const QStringList &invalidated);

private:
    void followSession(const QString &owner);
    QString currentOwner() const;
    QString findOwnSession() const;
    void readLockedHint();
    void subscribe(bool on);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_logind_watcher;
    // The connection that owns logind's name, and our session on it.
    QString m_owner;
    QString m_session_path;
    bool m_locked = false;
};

#endif // SYSTEMDEVICEINFO_H
