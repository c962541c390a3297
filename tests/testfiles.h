#ifndef TESTFILES_H
#define TESTFILES_H

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Files the tests write as fixtures and read back as results.
namespace TestFiles {

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

// Rewrites a file that the program polls and waits until the program has
// read the new content: the write leaves the access time behind the
// modification time, and the next read moves it past (relatime).
inline bool writeAndAwaitRead(const QString &path, const QByteArray &content, int timeout = 10000)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()
            || !file.flush() || !file.setFileTime(QDateTime::fromSecsSinceEpoch(0), QFileDevice::FileAccessTime))
            return false;
    }
    return QTest::qWaitFor([&path] {
        const QFileInfo info(path);
        return info.lastRead() >= info.lastModified();
    }, timeout);
}

} // namespace TestFiles

#endif // TESTFILES_H
