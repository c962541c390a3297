#ifndef TESTFILES_H
#define TESTFILES_H

#include "common/diagnostics.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

#include <sys/statvfs.h>

// Files the tests write as fixtures and read back as results.
namespace TestFiles {

// The program's trace file in a folder, the working folder unless named.
inline QString traceFile(const QString &folder = QString())
{
    return QDir(folder).filePath(QString::fromLatin1(Diagnostics::TraceFileName));
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// False when the file could not be written whole: check it with QVERIFY in
// the test itself, so that the test stops there.
[[nodiscard]] inline bool writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(content) == content.size() && file.flush();
}

// Rewrites a file that the program polls and waits until the program has
// read the new content: the write leaves the access time behind the
// modification time, and the next read moves it past. Where the file system
// keeps no access times, several polls' worth of time has to do instead.
inline bool writeAndAwaitRead(const QString &path, const QByteArray &content, int timeout = 10000)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || file.write(content) != content.size() || !file.flush()
            || !file.setFileTime(QDateTime::fromSecsSinceEpoch(0), QFileDevice::FileAccessTime))
            return false;
    }
    struct statvfs fileSystem = {};
    if (statvfs(QFile::encodeName(path).constData(), &fileSystem) == 0
        && (fileSystem.f_flag & ST_NOATIME)) {
        QTest::qWait(300);
        return true;
    }
    return QTest::qWaitFor(
            [&path] {
                const QFileInfo info(path);
                return info.lastRead() >= info.lastModified();
            },
            timeout);
}

} // namespace TestFiles

#endif // TESTFILES_H
