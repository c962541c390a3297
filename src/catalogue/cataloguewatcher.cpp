#include "catalogue/cataloguewatcher.h"

#include "common/diagnostics.h"

#include <QDirIterator>
#include <QFileInfo>

#include <iostream>

CatalogueWatcher::CatalogueWatcher(QObject *parent) : QObject(parent)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(QuietMs);
    m_look_again.setInterval(LookAgainMs);
    m_burst.start();
    connect(&m_quiet, &QTimer::timeout, this, &CatalogueWatcher::changed);
    connect(&m_look_again, &QTimer::timeout, this, &CatalogueWatcher::noteChange);
    connect(&m_folder_watch, &FolderWatch::changed, this, &CatalogueWatcher::noteFolderChange);
}

QStringList CatalogueWatcher::foldersIn(const QStringList &trees)
{
    QStringList folders;
    for (const QString &tree : trees) {
        if (!QFileInfo(tree).isDir())
            continue;
        folders += QFileInfo(tree).absoluteFilePath();
        QDirIterator below(tree, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (below.hasNext())
            folders += QFileInfo(below.next()).absoluteFilePath();
    }
    return folders;
}

void CatalogueWatcher::watch(const QStringList &trees, const QStringList &folders,
                             const QStringList &flat)
{
    m_trees = trees;
    m_flat = flat;
    QStringList watched = folders;
    for (const QString &folder : flat) {
        if (!watched.contains(folder))
            watched += folder;
    }
    m_missing.clear();
    QSet<QString> stand_ins;
    for (const QString &tree : trees) {
        if (QFileInfo(tree).isDir())
            continue;
        m_missing += tree;
        const QString existing = nearestExisting(tree);
        if (!existing.isEmpty())
            stand_ins.insert(existing);
    }
    m_stand_ins = stand_ins - QSet<QString>(watched.cbegin(), watched.cend());
    if (m_folder_watch.watch(watched + QStringList(m_stand_ins.cbegin(), m_stand_ins.cend())))
        m_look_again.stop();
    else
        lookAgainSlowly();
}

void CatalogueWatcher::postpone()
{
    m_quiet.start();
}

// A stand-in changes with whatever else is in it (a data folder holds much
// more than applications): only a missing tree that came, or came closer,
// matters.
void CatalogueWatcher::noteFolderChange(const QString &folder)
{
    if (!m_stand_ins.contains(folder)) {
        noteChange();
        return;
    }
    const int missing = m_missing.size();
    watch(m_trees, foldersIn(m_trees), m_flat);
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

// Until other programs let go of their watches, looking now and then is all
// that is left; it is said once a run.
void CatalogueWatcher::lookAgainSlowly()
{
    if (m_look_again.isActive())
        return;
    m_look_again.start();
    if (m_said_unwatched)
        return;
    m_said_unwatched = true;
    TRACE("CW-1");
    TRACE(m_folder_watch.unavailableReason().toStdString());
    std::cerr << "Zintaro: " << m_folder_watch.unavailableReason().toLocal8Bit().constData()
              << "; new applications and contacts are looked for every " << LookAgainMs / 1000
              << " seconds instead" << std::endl;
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
