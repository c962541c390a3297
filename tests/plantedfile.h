#ifndef PLANTEDFILE_H
#define PLANTEDFILE_H

#include "hostilefiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Something put in the working folder under the name of one of the
// program's files before it runs: a symbolic link to a file of someone
// else's, or a FIFO, read or not.
class PlantedFile
{
public:
    enum Kind { Link, Fifo, FifoWithReader };

    static inline const QByteArray Precious = "somebody else's file\n";

    PlantedFile(const QDir &folder, const QString &name, Kind kind)
        : m_path(folder.filePath(name))
        , m_target(folder.filePath(QStringLiteral("precious/") + name))
        , m_kind(kind)
    {
        if (kind == Link) {
            QDir().mkpath(QFileInfo(m_target).path());
            QFile target(m_target);
            m_planted = target.open(QIODevice::WriteOnly)
                    && target.write(Precious) == Precious.size()
                    && HostileFiles::makeLink(m_target, m_path);
            return;
        }
        m_planted = HostileFiles::makePipe(m_path);
        if (kind == FifoWithReader)
            m_reader = ::open(path(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    }

    ~PlantedFile()
    {
        if (m_reader >= 0)
            ::close(m_reader);
    }

    PlantedFile(const PlantedFile &) = delete;
    PlantedFile &operator=(const PlantedFile &) = delete;

    bool isPlanted() const { return m_planted && (m_kind != FifoWithReader || m_reader >= 0); }

    // A link's target is as it was and the name is now a file of its own; a
    // FIFO is still there and nobody wrote into it.
    void verifyLeftAlone() const
    {
        struct stat status = {};
        QVERIFY(::lstat(path(), &status) == 0);
        if (m_kind == Link) {
            QFile target(m_target);
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), Precious);
            QVERIFY2(S_ISREG(status.st_mode), "the link was neither replaced nor left");
            return;
        }
        QVERIFY(S_ISFIFO(status.st_mode));
        char byte = 0;
        QCOMPARE(m_reader >= 0 ? ::read(m_reader, &byte, 1) : ssize_t(0), ssize_t(0));
    }

    // What the writer says about it on standard error, once.
    QByteArray message() const
    {
        const QByteArray name = QFileInfo(m_path).fileName().toLocal8Bit();
        return m_kind == Link
                ? "\"" + name + "\" was a symbolic link; replaced it with a file of its own"
                : "\"" + name + "\" is not a regular file; not writing to it";
    }

private:
    const char *path() const
    {
        m_encoded = QFile::encodeName(m_path);
        return m_encoded.constData();
    }

    QString m_path;
    QString m_target;
    Kind m_kind = Link;
    bool m_planted = false;
    int m_reader = -1;
    mutable QByteArray m_encoded;
};

Q_DECLARE_METATYPE(PlantedFile::Kind)

#endif // PLANTEDFILE_H
