#ifndef RESIDENTLAUNCHER_H
#define RESIDENTLAUNCHER_H

#include "launchersettings.h"
#include "privatebus.h"
#include "processstat.h"
#include "testfiles.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

// The real program (ZINTARO_BINARY), started as a desktop session starts it:
// on a private session bus of its own, its introduction already seen, its
// applications, contacts and sensor file where the test says, on the
// offscreen platform unless given a display, with a runtime folder (where its
// lock lies) of its own. Resident means that its event loop answers a call on
// its object.
class ResidentLauncher
{
public:
    static constexpr int StartDeadline = 20000;
    static constexpr int CallTimeout = 3000;

    ResidentLauncher(const QString &applications, const QString &contacts, const QString &sensor)
    {
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
        m_environment.insert("DBUS_SESSION_BUS_ADDRESS", QString::fromLatin1(m_bus.address()));
        m_environment.insert("XDG_CONFIG_HOME", settingsFolder());
        m_environment.insert("ZINTARO_APPLICATIONS_DIR", applications);
        m_environment.insert("ZINTARO_CONTACTS_DIR", contacts);
        m_environment.insert("ZINTARO_ACCELEROMETER_FILE", sensor);
        QDir().mkpath(m_folder.filePath("runtime"));
        QFile::setPermissions(m_folder.filePath("runtime"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
        m_environment.insert("XDG_RUNTIME_DIR", m_folder.filePath("runtime"));
    }

    // A session bus of the test's choosing: another launcher's, or none.
    void useBus(const QString &address)
    {
        m_environment.insert("DBUS_SESSION_BUS_ADDRESS", address);
    }
    QString busAddress() const { return m_environment.value("DBUS_SESSION_BUS_ADDRESS"); }

    // The same user, display and session bus as another launcher.
    void joinSessionOf(const ResidentLauncher &other)
    {
        useBus(other.busAddress());
        m_environment.insert("XDG_RUNTIME_DIR", other.m_environment.value("XDG_RUNTIME_DIR"));
    }

    // Where its lock lies, unless the environment is changed.
    QString runtimeFolder() const { return m_environment.value("XDG_RUNTIME_DIR"); }

    void setVariable(const QString &name, const QString &value)
    {
        m_environment.insert(name, value);
    }
    void removeVariable(const QString &name) { m_environment.remove(name); }

    // Runs it on an X display instead, for what needs a screen.
    void useDisplay(const QString &display)
    {
        m_environment.remove("QT_QPA_PLATFORM");
        m_environment.insert("DISPLAY", display);
    }

    // Started through a command that ends by running the program it is given
    // as its last argument in its own place (exec), so that the process is
    // still the program's: `unshare`, say, to give it other limits.
    void runThrough(const QStringList &command) { m_wrapper = command; }

    // Its configuration folder (XDG_CONFIG_HOME), where the settings a test
    // prepared before the start stay as they are.
    QString settingsFolder() const { return m_folder.filePath("settings"); }

    // In the given working folder, or in a folder of its own.
    bool start(const QString &workFolder = QString())
    {
        if (!LauncherSettings::isPrepared(settingsFolder())
            && !LauncherSettings::writeIntroductionSeen(settingsFolder()))
            return false;
        m_process.setProcessEnvironment(m_environment);
        m_process.setWorkingDirectory(workFolder.isEmpty() ? m_folder.path() : workFolder);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.setStandardOutputFile(m_folder.filePath("output.txt"));
        QStringList command = m_wrapper;
        command << qEnvironmentVariable("ZINTARO_BINARY");
        m_process.start(command.takeFirst(), command);
        return m_process.waitForStarted();
    }

    ~ResidentLauncher()
    {
        m_process.kill();
        m_process.waitForFinished();
        QDBusConnection::disconnectFromBus(connectionName());
    }

    ResidentLauncher(const ResidentLauncher &) = delete;
    ResidentLauncher &operator=(const ResidentLauncher &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 processId() const { return m_process.processId(); }
    bool waitForEnd(int milliseconds) { return m_process.waitForFinished(milliseconds); }
    int exitCode() const { return m_process.exitCode(); }
    QString folder() const { return m_folder.path(); }
    // What the program wrote on its standard output and error.
    QByteArray output() const { return TestFiles::readFile(m_folder.filePath("output.txt")); }
    // What the program said last, and why it ended, if it did.
    QString lastWords() const
    {
        return QString::fromLocal8Bit(output().right(600)
                                      + TestFiles::readFile(m_folder.filePath("fatal_out.txt")));
    }

    // Polls until the program answers, it ends, or the deadline passes.
    bool waitUntilResident()
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < StartDeadline && m_process.state() != QProcess::NotRunning) {
            if (answers())
                return true;
            m_process.waitForFinished(100);
        }
        return false;
    }

    // Keeps calling for the given time; every call must be answered.
    bool staysResident(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < milliseconds) {
            if (!answers())
                return false;
            m_process.waitForFinished(50);
        }
        return isRunning();
    }

    bool answers()
    {
        QDBusConnection bus = QDBusConnection::connectToBus(busAddress(), connectionName());
        const QDBusMessage call =
                QDBusMessage::createMethodCall("org.zintaro.Zintaro", "/Zintaro",
                                               "org.freedesktop.DBus.Introspectable", "Introspect");
        return bus.call(call, QDBus::Block, CallTimeout).type() == QDBusMessage::ReplyMessage;
    }

    // Resident set in kilobytes, from the kernel's own count.
    qint64 residentKilobytes() const
    {
        return ProcessStat::residentKilobytes(m_process.processId());
    }

private:
    QString connectionName() const { return QStringLiteral("resident-") + m_folder.path(); }

    QTemporaryDir m_folder;
    PrivateBus m_bus;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
    QStringList m_wrapper;
    QProcess m_process;
};

#endif // RESIDENTLAUNCHER_H
