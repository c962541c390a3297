#ifndef READWATCH_H
#define READWATCH_H

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <QVector>

#include <memory>

// Notes, as the kernel tells, when a process opens a file: the moment the
// launcher's poll reads the accelerometer file. The file's folder is
// watched, since every new reading replaces the file.
class ReadWatch
{
public:
    explicit ReadWatch(const QString &file);
    ~ReadWatch();

    ReadWatch(const ReadWatch &) = delete;
    ReadWatch &operator=(const ReadWatch &) = delete;

    bool isWatching() const { return m_watch >= 0; }
    // The first opening at or after `since` (BenchTools::now()); -1 if none
    // came within the timeout.
    qint64 waitForOpening(qint64 since, int timeoutMs);

private:
    void readEvents();

    int m_inotify = -1;
    int m_watch = -1;
    QByteArray m_name;
    QVector<qint64> m_openings;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

#endif // READWATCH_H
