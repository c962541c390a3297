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
// program's files before it runs: a symbolic link or a hard link to a file
// of someone else's, a file of another owner, or a FIFO, read or not.
class PlantedFile
{
public:
    enum Kind { Link, Fifo, FifoWithReader, HardLink, OtherOwner };

    // Only root can give a file away.
    static bool canPlantOtherOwner() { return ::geteuid() == 0; }

    static inline const QByteArray Precious = "somebody else's file\n";

    PlantedFile(const QDir &folder, const QString &name, Kind kind)
        : m_path(folder.filePath(name))
        , m_target(folder.filePath(QStringLiteral("precious/") + name))
        , m_kind(kind)
    {
        if (kind == Link || kind == HardLink) {
            const QByteArray target = QFile::encodeName(m_target);
            m_planted = writePrecious(m_target)
                    && (kind == Link ? ::symlink(target.constData(), path())
                                     : ::link(target.constData(), path()))
                            == 0;
            return;
        }
        if (kind == OtherOwner) {
            // Kept open, so that what happens to the file under that name shows.
            m_planted = writePrecious(m_path) && ::chown(path(), NobodyId, NobodyId) == 0;
            m_reader = ::open(path(), O_RDONLY | O_CLOEXEC);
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

    bool isPlanted() const
    {
        return m_planted && ((m_kind != FifoWithReader && m_kind != OtherOwner) || m_reader >= 0);
    }

    // A link's target, or the other owner's file, is as it was and the name
    // is now a file of its own; a FIFO is still there and nobody wrote into
    // it.
    void verifyLeftAlone() const
    {
        struct stat status = {};
        QVERIFY(::lstat(path(), &status) == 0);
        if (m_kind == Link || m_kind == HardLink) {
            QFile target(m_target);
            QVERIFY(target.open(QIODevice::ReadOnly));
            QCOMPARE(target.readAll(), Precious);
            QVERIFY2(S_ISREG(status.st_mode), "the link was neither replaced nor left");
            return;
        }
        if (m_kind == OtherOwner) {
            QByteArray content(Precious.size() + 1, '\0');
            content.resize(int(::pread(m_reader, content.data(), size_t(content.size()), 0)));
            QCOMPARE(content, Precious);
            QVERIFY2(status.st_uid != NobodyId, "the other owner's file is still there");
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
        if (m_kind == Link)
            return "\"" + name + "\" was a symbolic link; replaced it with a file of its own";
        if (m_kind == HardLink || m_kind == OtherOwner)
            return "\"" + name
                    + "\" had other links or another owner; replaced it with a file of its own";
        return "\"" + name + "\" is not a regular file; not writing to it";
    }

private:
    static constexpr uid_t NobodyId = 65534;

    static bool writePrecious(const QString &path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(Precious) == Precious.size();
    }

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
