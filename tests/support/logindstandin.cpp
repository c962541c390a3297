// A stand-in for systemd-logind on a test's private bus, run as a separate
// process because the class under test asks logind with blocking calls.
// It knows one session, owned by the process id given on the command line;
// the test locks and unlocks it through the session's SetLockedHint, as a
// screen locker does with the real service.
//
// Usage: logindstandin SESSION_PID locked|unlocked
// Prints "ready" once the service name is taken, and "looked up" whenever it
// has told a client its session; exits with status 2 if it cannot take the
// name.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QVariantMap>

#include <cstdio>

namespace {

const QString SessionPath = QStringLiteral("/org/freedesktop/login1/session/c1");

} // namespace

class Session : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(bool LockedHint READ lockedHint)

public:
    explicit Session(bool locked) : m_locked(locked) { }

    bool lockedHint() const { return m_locked; }

public slots:
    void SetLockedHint(bool locked)
    {
        m_locked = locked;
        QDBusMessage changed = QDBusMessage::createSignal(
                SessionPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.freedesktop.login1.Session")
                << QVariantMap { { QStringLiteral("LockedHint"), locked } } << QStringList();
        QDBusConnection::systemBus().send(changed);
    }

private:
    bool m_locked = false;
};

class Manager : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")

public:
    explicit Manager(uint sessionPid) : m_session_pid(sessionPid) { }

public slots:
    QDBusObjectPath GetSessionByPID(uint pid)
    {
        if (pid != m_session_pid) {
            sendErrorReply(QStringLiteral("org.freedesktop.login1.NoSessionForPID"),
                           QStringLiteral("PID does not belong to any known session"));
            return {};
        }
        std::puts("looked up");
        std::fflush(stdout);
        return QDBusObjectPath(SessionPath);
    }

private:
    uint m_session_pid = 0;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 2;
    Manager manager(arguments.at(1).toUInt());
    Session session(arguments.at(2) == QLatin1String("locked"));
    QDBusConnection bus = QDBusConnection::systemBus();
    const bool registered = bus.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager,
                                               QDBusConnection::ExportAllSlots)
            && bus.registerObject(SessionPath, &session,
                                  QDBusConnection::ExportAllSlots
                                          | QDBusConnection::ExportAllProperties)
            && bus.registerService(QStringLiteral("org.freedesktop.login1"));
    if (!registered)
        return 2;
    std::puts("ready");
    std::fflush(stdout);
    return app.exec();
}

#include "logindstandin.moc"
