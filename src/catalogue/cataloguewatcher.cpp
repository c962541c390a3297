#include "catalogue/cataloguewatcher.h"

#include "common/diagnostics.h"

#include <QDirIterator>
#include <QFileInfo>

CatalogueWatcher::CatalogueWatcher(QObject *parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(QuietMs);
    m_burst.start();
    connect(&m_quiet, &QTimer::timeout, this, &CatalogueWatcher::changed);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this,
            &CatalogueWatcher::noteFolderChange);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &CatalogueWatcher::noteChange);
}

// Files removed or replaced drop out of the watch by themselves; what came
// since the last call is added.
void CatalogueWatcher::watch(const QStringList &folders)
{
    m_folders = folders;
    m_missing.clear();
    QSet<QString> stand_ins;
    QStringList paths;
    for (const QString &folder : folders) {
        if (QFileInfo(folder).isDir()) {
            addTree(folder, &paths);
            continue;
        }
        m_missing += folder;
        const QString existing = nearestExisting(folder);
        if (!existing.isEmpty())
            stand_ins.insert(existing);
    }
    m_stand_ins = stand_ins - QSet<QString>(paths.begin(), paths.end());
    paths += QStringList(m_stand_ins.begin(), m_stand_ins.end());
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    const QSet<QString> known(watched.begin(), watched.end());
    QStringList added;
    for (const QString &path : qAsConst(paths)) {
        if (!known.contains(path))
            added += path;
    }
    if (added.isEmpty())
        return;
    const QStringList refused = m_watcher.addPaths(added);
    if (!refused.isEmpty()) {
        TRACE("CW-1");
        TRACE(refused.size());
    }
}

void CatalogueWatcher::postpone()
{
    m_quiet.start();
}

// A stand-in changes with whatever else is in it (a data folder holds much
// more than applications): only a missing folder that came, or came closer,
// matters.
void CatalogueWatcher::noteFolderChange(const QString &folder)
{
    if (!m_stand_ins.contains(folder)) {
        noteChange();
        return;
    }
    const int missing = m_missing.size();
    watch(m_folders);
    if (m_missing.size() < missing)
        noteChange();
}

// Each change pushes the report back until the burst is over, but never
// more than the longest wait past the burst's first change.
void CatalogueWatcher::noteChange()
{
    if (!m_quiet.isActive())
        m_burst.start();
    if (m_burst.elapsed() < LongestWaitMs)
        m_quiet.start();
}

void CatalogueWatcher::addTree(const QString &folder, QStringList *paths) const
{
    *paths += QFileInfo(folder).absoluteFilePath();
    QDirIterator entries(folder, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        *paths += QFileInfo(entries.next()).absoluteFilePath();
}

QString CatalogueWatcher::nearestExisting(const QString &folder)
{
    QFileInfo info(folder);
    while (!info.isDir()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return QString();
        info.setFile(parent);
    }
    return info.absoluteFilePath();
}
