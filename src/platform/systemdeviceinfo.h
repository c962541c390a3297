#ifndef SYSTEMDEVICEINFO_H
#define SYSTEMDEVICEINFO_H

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QVariantMap>

// The screen lock state of the login session this process runs in, as
// systemd-logind publishes it in the session's LockedHint property.
//
// The session is found once, at construction, with the manager's
// GetSessionByPID for our own process id; its LockedHint is read then and
// kept up to date from the session's PropertiesChanged signal, so asking
// costs no bus round trip. Without a bus, without logind, or outside any
// session, the device counts as unlocked.
class SystemDeviceInfo : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    explicit SystemDeviceInfo(const QDBusConnection &bus = QDBusConnection::systemBus(),
                              QObject *parent = nullptr);

    bool isDeviceLocked() const;

private slots:
    void sessionPropertiesChanged(const QString &interface, const QVariantMap &changed,
                                  const QStringList &invalidated);

private:
    bool findOwnSession();
    bool readLockedHint() const;

    QDBusConnection m_bus;
    QString m_logind;
    QString m_session_path;
    bool m_locked = false;
};

#endif // SYSTEMDEVICEINFO_H
