/*
 * Collects a timestamp for each opening of one file name in a watched folder, and lets a caller
 * wait for the first one late enough. If inotify cannot be set up, reads fail at once and a wait
 * ends at its timeout with -1.
 */
#include "readwatch.h"

#include "benchtools.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include <sys/inotify.h>
#include <unistd.h>

ReadWatch::ReadWatch(const QString &file) : m_name(QFile::encodeName(QFileInfo(file).fileName()))
{
    m_inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify < 0)
        return;
    m_watch = inotify_add_watch(m_inotify, QFile::encodeName(QFileInfo(file).path()).constData(),
                                IN_OPEN);
    m_notifier = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

ReadWatch::~ReadWatch()
{
    m_notifier.reset();
    if (m_inotify >= 0)
        ::close(m_inotify);
}

qint64 ReadWatch::waitForOpening(qint64 since, int timeoutMs)
{
    qint64 opened = -1;
    BenchTools::waitFor(
            [&] {
                readEvents();
                // Stamps are appended in time order, so the first match is the earliest: with 90,
                // 105 and 130 noted, since = 100 gives 105.
                const auto found = std::find_if(m_openings.cbegin(), m_openings.cend(),
                                                [since](qint64 at) { return at >= since; });
                opened = found == m_openings.cend() ? -1 : *found;
                return opened >= 0;
            },
            timeoutMs);
    m_openings.clear();
    return opened;
}

// Stamped when read, the moment the measurer could know.
void ReadWatch::readEvents()
{
    alignas(inotify_event) char buffer[4096];
    ssize_t length = 0;
    // The descriptor does not block, so the loop ends once the queue is empty.
    while ((length = ::read(m_inotify, buffer, sizeof buffer)) > 0) {
        const qint64 at = BenchTools::now();
        for (char *next = buffer; next < buffer + length;) {
            const auto *event = reinterpret_cast<const inotify_event *>(next);
            // Other files of the folder are reported too, such as the temporary one QSaveFile
            // writes under another name.
            if (event->len && m_name == event->name)
                m_openings.append(at);
            // Records vary in size: a 16-byte header with a 16-byte padded name advances 32 bytes.
            next += sizeof(inotify_event) + event->len;
        }
    }
}
