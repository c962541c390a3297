#ifndef FOLDERWATCH_H
#define FOLDERWATCH_H

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QSocketNotifier;

// The kernel's notice of changes in folders (inotify): one watch a folder,
// which reports whatever happens to the folder's entries (made, removed,
// renamed, written, their attributes changed) and to the folder itself. One
// watch a folder rather than a file keeps within the few watches a user has.
class FolderWatch : public QObject
{
    Q_OBJECT

public:
    explicit FolderWatch(QObject *parent = nullptr);
    ~FolderWatch() override;

    // False where the system gives this process no watch at all (the user's
    // instances are used up), with the reason.
    bool isAvailable() const { return m_descriptor >= 0; }
    QString unavailableReason() const { return m_reason; }

    // Watches exactly these folders from now on. False when the system
    // refused any of them (the user's watches are used up), with the reason.
    bool watch(const QStringList &folders);
    int count() const { return m_folders.size(); }

signals:
    // Something happened in the folder, or to it. An empty folder name: the
    // kernel dropped notices, so anything may have changed.
    void changed(const QString &folder);

private slots:
    void readNotices();

private:
    bool add(const QString &folder);
    void forget(int watch);

    int m_descriptor = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QHash<int, QString> m_folders;
    QHash<QString, int> m_watches;
    QString m_reason;
};

#endif // FOLDERWATCH_H
