#include "platform/folderwatch.h"

#include <QFile>
#include <QSet>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <cstring>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

constexpr uint32_t Notices = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM
        | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

QString reason(const char *what)
{
    return QString::fromLatin1(what) + QStringLiteral(": ")
            + QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

FolderWatch::FolderWatch(QObject *parent)
    : QObject(parent), m_descriptor(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (m_descriptor < 0) {
        m_reason = reason("no inotify instance");
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_descriptor, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &FolderWatch::readNotices);
}

FolderWatch::~FolderWatch()
{
    m_notifier.reset();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

// Folders no longer asked for are let go, and with them all that was kept of
// them: a large tree watched and then removed leaves nothing behind.
bool FolderWatch::watch(const QStringList &folders)
{
    if (!isAvailable())
        return false;
    const QSet<QString> wanted(folders.cbegin(), folders.cend());
    for (auto watch = m_watches.cbegin(); watch != m_watches.cend(); ++watch) {
        if (!wanted.contains(watch.key()))
            inotify_rm_watch(m_descriptor, watch.value());
    }
    m_folders.clear();
    m_watches.clear();
    m_folders.squeeze();
    m_watches.squeeze();
    bool all = true;
    for (const QString &folder : wanted)
        all = add(folder) && all;
    return all;
}

bool FolderWatch::add(const QString &folder)
{
    const int watch =
            inotify_add_watch(m_descriptor, QFile::encodeName(folder).constData(), Notices);
    if (watch < 0) {
        if (errno == ENOSPC || errno == ENOMEM) {
            m_reason = reason("no inotify watch");
            return false;
        }
        // Gone, or not a folder, since it was listed: its parent's watch
        // sees whatever comes in its place.
        return true;
    }
    m_folders.insert(watch, folder);
    m_watches.insert(folder, watch);
    return true;
}

void FolderWatch::forget(int watch)
{
    m_watches.remove(m_folders.take(watch));
}

// A notice is a header and a name of its own length; a buffer holds many.
void FolderWatch::readNotices()
{
    alignas(inotify_event) std::array<char, 64 * 1024> buffer;
    QSet<QString> changed;
    bool overflowed = false;
    ssize_t length;
    while ((length = ::read(m_descriptor, buffer.data(), buffer.size())) > 0) {
        for (ssize_t offset = 0; offset < length;) {
            const auto *notice = reinterpret_cast<const inotify_event *>(buffer.data() + offset);
            offset += ssize_t(sizeof(inotify_event) + notice->len);
            if (notice->mask & IN_Q_OVERFLOW) {
                overflowed = true;
                continue;
            }
            const QString folder = m_folders.value(notice->wd);
            if (!folder.isEmpty())
                changed.insert(folder);
            if (notice->mask & IN_IGNORED)
                forget(notice->wd);
        }
    }
    if (overflowed)
        emit this->changed(QString());
    for (const QString &folder : qAsConst(changed))
        emit this->changed(folder);
}
