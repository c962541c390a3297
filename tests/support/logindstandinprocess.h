#ifndef LOGINDSTANDINPROCESS_H
#define LOGINDSTANDINPROCESS_H

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

// Runs logindstandin (built next to the tests) on a private bus and drives it
// the way a screen locker drives logind.
class LogindStandInProcess
{
public:
    LogindStandInProcess(const QByteArray &busAddress, bool locked,
                         qint64 sessionPid = QCoreApplication::applicationPid())
        : m_control(QDBusConnection::connectToBus(QString::fromLatin1(busAddress),
                                                  QStringLiteral("logind-standin-control")))
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                           QString::fromLatin1(busAddress));
        m_process.setProcessEnvironment(environment);
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/logindstandin"),
                        { QString::number(sessionPid),
                          locked ? QStringLiteral("locked") : QStringLiteral("unlocked") });
        m_ready = m_process.waitForReadyRead(10000) && m_process.readLine().trimmed() == "ready";
    }

    // The next stand-in must find the service name free again.
    ~LogindStandInProcess()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished();
        for (int i = 0; i < 500 && m_control.interface()->isServiceRegistered(ServiceName); ++i)
            QThread::msleep(10);
    }

    LogindStandInProcess(const LogindStandInProcess &) = delete;
    LogindStandInProcess &operator=(const LogindStandInProcess &) = delete;

    bool isReady() const { return m_ready; }

    // Returns once a client has looked up its session: a client following
    // logind does so when it starts, and again when logind has restarted.
    bool waitForLookup()
    {
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        return m_process.readLine().trimmed() == "looked up";
    }

    // Returns once the stand-in has sent PropertiesChanged.
    bool setLockedHint(bool locked)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
                ServiceName, QStringLiteral("/org/freedesktop/login1/session/c1"),
                QStringLiteral("org.freedesktop.login1.Session"), QStringLiteral("SetLockedHint"));
        call << locked;
        return m_control.call(call).type() == QDBusMessage::ReplyMessage;
    }

private:
    static constexpr const char *ServiceName = "org.freedesktop.login1";

    QDBusConnection m_control;
    QProcess m_process;
    bool m_ready = false;
};

#endif // LOGINDSTANDINPROCESS_H
