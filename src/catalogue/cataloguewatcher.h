#ifndef CATALOGUEWATCHER_H
#define CATALOGUEWATCHER_H

#include "platform/folderwatch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

// Tells when the files the catalogue is made of have changed: it watches
// their folders and every folder in them, and reports a burst of changes (a
// package upgrade touching hundreds of files) once, when the burst has been
// over for a moment, or a little later than that if it goes on and on.
// Where the system gives no more watches, it reports a change now and then
// instead, so that the catalogue looks again at a slow pace.
class CatalogueWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int QuietMs = 300;
    static constexpr int LongestWaitMs = 3000;
    static constexpr int LookAgainMs = 30000;

    explicit CatalogueWatcher(QObject *parent = nullptr);

    // The folders of these trees that exist now, the trees' own included;
    // links to folders are not followed. It may run on any thread.
    static QStringList foldersIn(const QStringList &trees);

    // Watches these trees from now on, whose folders are those given, and the
    // flat folders without the folders below them. A tree that does not
    // exist yet is watched through the nearest folder above it that does, so
    // that it is seen when it comes.
    void watch(const QStringList &trees, const QStringList &folders,
               const QStringList &flat = QStringList());
    void watch(const QStringList &trees) { watch(trees, foldersIn(trees)); }
    // Reports the change again after a quiet moment: the catalogue cannot be
    // rebuilt now.
    void postpone();
    // A change from outside the folders (a contact store's), reported as a
    // change in them is: once its burst is over.
    void noteChange();

signals:
    void changed();

private:
    void noteFolderChange(const QString &folder);
    void lookAgainSlowly();
    static QString nearestExisting(const QString &folder);

    FolderWatch m_folder_watch;
    QTimer m_quiet;
    QTimer m_look_again;
    QElapsedTimer m_burst;
    QStringList m_trees;
    QStringList m_flat;
    // Folders watched only until a missing tree below them comes, and those
    // missing trees.
    QSet<QString> m_stand_ins;
    QStringList m_missing;
    bool m_said_unwatched = false;
};

#endif // CATALOGUEWATCHER_H
