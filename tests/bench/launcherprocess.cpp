#include "launcherprocess.h"

#include "benchtools.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>

LauncherProcess::LauncherProcess(const QString &program)
{
    QObject::connect(&m_process, &QProcess::readyReadStandardOutput,
                     [this] { read(QProcess::StandardOutput); });
    QObject::connect(&m_process, &QProcess::readyReadStandardError,
                     [this] { read(QProcess::StandardError); });
    m_started = BenchTools::now();
    m_process.start(program, QStringList());
    m_process.waitForStarted();
}

LauncherProcess::~LauncherProcess()
{
    m_process.terminate();
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished();
}

// Until the loop runs, the bus answers at once that nobody has the name or
// the object, or the call waits for the loop; meanwhile what the program
// writes is read, so that it never waits on a full pipe.
qint64 LauncherProcess::waitUntilAnswering(int timeoutMs)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.zintaro.Zintaro"), QStringLiteral("/Zintaro"),
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const qint64 deadline = m_started + qint64(timeoutMs) * 1000000;
    while (isRunning() && BenchTools::now() < deadline) {
        const QDBusMessage reply =
                QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, timeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage)
            return BenchTools::now();
        QCoreApplication::processEvents();
        QThread::usleep(500);
    }
    return -1;
}

qint64 LauncherProcess::waitForLine(const QByteArray &text, qint64 since, int timeoutMs)
{
    qint64 at = -1;
    BenchTools::waitFor(
            [&] {
                at = lineSince(text, since);
                return at >= 0 || !isRunning();
            },
            timeoutMs);
    return at;
}

qint64 LauncherProcess::lineSince(const QByteArray &text, qint64 since) const
{
    for (const Line &line : m_lines) {
        if (line.at >= since && line.text.contains(text))
            return line.at;
    }
    return -1;
}

// Read at once, so that the program never waits on a full pipe.
void LauncherProcess::read(QProcess::ProcessChannel channel)
{
    m_process.setReadChannel(channel);
    QByteArray &partial = m_partial[channel == QProcess::StandardError];
    partial += m_process.readAll();
    const qint64 at = BenchTools::now();
    int end = 0;
    while ((end = partial.indexOf('\n')) >= 0) {
        m_lines.append({ at, partial.left(end) });
        partial.remove(0, end + 1);
    }
}
