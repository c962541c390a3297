#ifndef INSTANCELOCK_H
#define INSTANCELOCK_H

#include <QByteArray>
#include <QString>

// One launcher per user and display, whatever the session bus does: a lock
// file in a runtime folder of the user's own, named after the display. The
// lock is the kernel's record lock on that file, which goes with the process
// holding it however that process ends, so only a launcher that runs holds
// one; the file's text says for people which process that is. Anything else
// at its path (a file nobody locks, however garbled, a folder, a link, a
// FIFO) is stale and replaced: never opened through a link, waited on or
// read.
class InstanceLock
{
public:
    enum class Result { Taken, HeldByAnother, Unavailable };

    InstanceLock();
    ~InstanceLock();

    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    Result take();
    // The process that holds the lock, as the kernel tells; 0 when unknown.
    qint64 holder() const { return m_holder; }
    QString path() const { return m_path; }
    // Why the lock cannot be used, for the user, once take() said so.
    QString problem() const { return m_problem; }

    // Where the lock of this user and display lies.
    static QString defaultPath();

private:
    enum class Attempt { Done, Replace, Again };

    Attempt lockAtPath(int folder, const QByteArray &name);
    Attempt replace(int folder, const QByteArray &name);
    void keep(int descriptor);
    Attempt fail(const QString &problem);

    QString m_path = defaultPath();
    int m_file = -1;
    qint64 m_holder = 0;
    QString m_problem;
    Result m_result = Result::Unavailable;
};

#endif // INSTANCELOCK_H
