#ifndef VIRTUALDISPLAY_H
#define VIRTUALDISPLAY_H

#include <QDeadlineTimer>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QtTest>

// An X display of the test's own (Xvfb), never the user's: the server picks
// a free display number and writes it to its output.
class VirtualDisplay
{
public:
    VirtualDisplay() = default;
    ~VirtualDisplay()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished();
    }

    VirtualDisplay(const VirtualDisplay &) = delete;
    VirtualDisplay &operator=(const VirtualDisplay &) = delete;

    // True once the display takes clients, within the deadline.
    bool start(const QSize &size, int deadline)
    {
        const QDeadlineTimer timer(deadline);
        m_server.start(QStringLiteral("Xvfb"),
                       { QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                         QStringLiteral("-dpi"), QStringLiteral("96"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp") });
        if (!m_server.waitForStarted(int(timer.remainingTime())))
            return false;
        while (!m_server.canReadLine()) {
            if (timer.hasExpired() || !m_server.waitForReadyRead(int(timer.remainingTime())))
                return false;
        }
        m_name = QLatin1Char(':') + QString::fromLatin1(m_server.readLine().trimmed());
        return QTest::qWaitFor([this] { return answers(); }, int(timer.remainingTime()));
    }

    // What DISPLAY names it.
    QString name() const { return m_name; }

private:
    // A display that has just given its number may not take clients yet.
    bool answers() const
    {
        QProcess probe;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), m_name);
        probe.setProcessEnvironment(environment);
        probe.setStandardErrorFile(QProcess::nullDevice());
        probe.start(QStringLiteral("xdotool"), { QStringLiteral("getdisplaygeometry") });
        return probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit
                && probe.exitCode() == 0;
    }

    QProcess m_server;
    QString m_name;
};

#endif // VIRTUALDISPLAY_H
