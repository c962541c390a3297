#ifndef UNPRIVILEGED_H
#define UNPRIVILEGED_H

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

// Root reads a file of mode 000 all the same, so a test of an unreadable
// file runs its body as "nobody" while this lives (and as itself when it is
// not root). The body works in a folder anyone may write to, so that the
// traces it writes can be read afterwards.
class Unprivileged
{
public:
    static constexpr uid_t Nobody = 65534;

    Unprivileged()
    {
        QFile::setPermissions(m_folder.path(),
                              QFileDevice::ReadOther | QFileDevice::WriteOther
                                      | QFileDevice::ExeOther | QFileDevice::ReadOwner
                                      | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QDir::setCurrent(m_folder.path());
        m_dropped = ::geteuid() == 0 && ::setegid(Nobody) == 0 && ::seteuid(Nobody) == 0;
    }

    ~Unprivileged()
    {
        if (m_dropped && (::seteuid(0) != 0 || ::setegid(0) != 0))
            qFatal("cannot become root again");
        QDir::setCurrent(m_previous);
    }

    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

    // Folders made by root are closed to everyone else.
    static void openToEveryone(const QString &folder)
    {
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner | QFileDevice::ReadOther
                                      | QFileDevice::ExeOther);
    }

    QString folder() const { return m_folder.path(); }

private:
    const QString m_previous = QDir::currentPath();
    QTemporaryDir m_folder;
    bool m_dropped = false;
};

#endif // UNPRIVILEGED_H
