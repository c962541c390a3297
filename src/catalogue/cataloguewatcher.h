#ifndef CATALOGUEWATCHER_H
#define CATALOGUEWATCHER_H

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

// Tells when the files the catalogue is made of have changed: it watches
// their folders, subfolders and files, and reports a burst of changes (a
// package upgrade touching hundreds of files) once, when the burst has been
// over for a moment, or a little later than that if it goes on and on.
class CatalogueWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int QuietMs = 300;
    static constexpr int LongestWaitMs = 3000;

    explicit CatalogueWatcher(QObject *parent = nullptr);

    // Watches these folders, with everything in them, from now on. A folder
    // that does not exist yet is watched through the nearest folder above it
    // that does, so that it is seen when it comes.
    void watch(const QStringList &folders);
    // Reports the change again after a quiet moment: the catalogue cannot be
    // rebuilt now.
    void postpone();

signals:
    void changed();

private:
    void noteFolderChange(const QString &folder);
    void noteChange();
    void addTree(const QString &folder, QStringList *paths) const;
    static QString nearestExisting(const QString &folder);

    QFileSystemWatcher m_watcher;
    QTimer m_quiet;
    QElapsedTimer m_burst;
    QStringList m_folders;
    // Folders watched only until a missing folder below them comes, and
    // those missing folders.
    QSet<QString> m_stand_ins;
    QStringList m_missing;
};

#endif // CATALOGUEWATCHER_H
