#ifndef HOSTILEFILES_H
#define HOSTILEFILES_H

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// What a reader of outside files meets where it expects a small regular
// file: each would make a careless reader wait forever or read without end.
// Each maker says whether the thing could be made, so that a test stops
// before it proves nothing.
namespace HostileFiles {

// Opening it to read waits until someone opens it to write.
[[nodiscard]] inline bool makePipe(const QString &path)
{
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

[[nodiscard]] inline bool makeLink(const QString &target, const QString &path)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData())
            == 0;
}

// The pipe lies beside the link, under the link's name and ".pipe".
[[nodiscard]] inline bool makeLinkToPipe(const QString &path)
{
    return makePipe(path + QStringLiteral(".pipe"))
            && makeLink(path + QStringLiteral(".pipe"), path);
}

// A device that never runs dry.
[[nodiscard]] inline bool makeLinkToEndlessDevice(const QString &path)
{
    return makeLink(QStringLiteral("/dev/zero"), path);
}

// An endless device for a writer to be tried on: renaming over /dev/zero,
// root would turn it into a regular file, so root gets a device of its own
// at the path given. Where the device is, or nothing when none was made.
[[nodiscard]] inline QString makeEndlessDevice(const QString &path)
{
    if (::geteuid() != 0)
        return QStringLiteral("/dev/zero");
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0600, makedev(1, 5)) == 0
            ? path
            : QString();
}

// The content, then holes up to a terabyte: it takes no room on the disk,
// and read whole it would fill any memory.
[[nodiscard]] inline bool makeSparseTerabyte(const QString &path, const QByteArray &content = {})
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(content) == content.size() && file.resize(1LL << 40);
}

} // namespace HostileFiles

#endif // HOSTILEFILES_H
