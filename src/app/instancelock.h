#ifndef INSTANCELOCK_H
#define INSTANCELOCK_H

#include <QLockFile>
#include <QString>

// One launcher per user and display, whatever the session bus does: a lock
// file in the user's runtime folder, named after the display, holding the
// launcher's process id. A lock whose process is gone is taken over.
class InstanceLock
{
public:
    enum class Result { Taken, HeldByAnother, Unavailable };

    InstanceLock();

    Result take();
    // The process that holds the lock; 0 when that cannot be read.
    qint64 holder() const;
    QString path() const { return m_path; }

    // Where the lock of this user and display lies.
    static QString defaultPath();

private:
    QString m_path = defaultPath();
    QLockFile m_file { m_path };
};

#endif // INSTANCELOCK_H
