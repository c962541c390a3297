#ifndef LAUNCHERPROCESS_H
#define LAUNCHERPROCESS_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QVector>

// The real program as the harness starts it, in the harness's working folder
// and environment. Its standard output (the traces) and error (the
// catalogue's messages) are read as they come and each line stamped on the
// harness's clock, so that the harness knows when the program said what.
class LauncherProcess
{
public:
    explicit LauncherProcess(const QString &program);
    ~LauncherProcess();

    LauncherProcess(const LauncherProcess &) = delete;
    LauncherProcess &operator=(const LauncherProcess &) = delete;

    // When it was started (BenchTools::now()).
    qint64 startedAt() const { return m_started; }
    qint64 processId() const { return m_process.processId(); }
    bool isRunning() const { return m_process.state() == QProcess::Running; }

    // Until its object on the session bus answers a call, which its event
    // loop does once every layer is built: when it did, or -1.
    qint64 waitUntilAnswering(int timeoutMs);
    // When a line holding `text` was written at or after `since`; waits for
    // it up to the timeout, -1 if none came.
    qint64 waitForLine(const QByteArray &text, qint64 since, int timeoutMs);
    // The same without waiting.
    qint64 lineSince(const QByteArray &text, qint64 since) const;

private:
    struct Line
    {
        qint64 at;
        QByteArray text;
    };

    void read(QProcess::ProcessChannel channel);

    QProcess m_process;
    qint64 m_started = -1;
    QByteArray m_partial[2];
    QVector<Line> m_lines;
};

#endif // LAUNCHERPROCESS_H
