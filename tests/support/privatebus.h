#ifndef PRIVATEBUS_H
#define PRIVATEBUS_H

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// A dbus-daemon of the test's own, so that no test talks to the user's buses.
// Point DBUS_SESSION_BUS_ADDRESS or DBUS_SYSTEM_BUS_ADDRESS at address()
// before the first connection to that bus is made. It starts on demand the
// services a session bus starts (the system's, those of the data folders),
// or, given a folder, only the services of that folder. Services it starts
// run in the environment it was given.
class PrivateBus
{
public:
    explicit PrivateBus(
            const QString &services = QString(),
            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QStringList arguments { QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                QStringLiteral("--address=unix:dir=") + m_folder.path() };
        arguments << (services.isEmpty() ? QStringLiteral("--session")
                                         : QStringLiteral("--config-file=") + config(services));
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments(arguments);
        m_daemon.setProcessEnvironment(environment);
        m_daemon.start();
        if (m_daemon.waitForStarted(10000) && m_daemon.waitForReadyRead(10000))
            m_address = m_daemon.readLine().trimmed();
    }

    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }

    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QByteArray address() const { return m_address; }

private:
    // A session bus's policy, with no services but the folder's.
    QString config(const QString &services) const
    {
        const QString path = m_folder.filePath(QStringLiteral("bus.conf"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(
                    "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                    "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig><type>session</type><listen>unix:dir="
                    + m_folder.path().toUtf8() + "</listen><servicedir>" + services.toUtf8()
                    + "</servicedir><policy context=\"default\"><allow send_destination=\"*\" "
                      "eavesdrop=\"true\"/><allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                      "</policy></busconfig>\n");
        return path;
    }

    QTemporaryDir m_folder;
    QProcess m_daemon;
    QByteArray m_address;
};

#endif // PRIVATEBUS_H
