#include "common/atomicfile.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

std::string systemError()
{
    return std::strerror(errno);
}

bool writeAll(int descriptor, const char *data, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written == 0)
            errno = EIO;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return true;
}

// The new file must be on the disk before its name replaces the old one,
// or a crash could leave the name on an empty file.
std::string fill(int descriptor, const QByteArray &bytes)
{
    std::string failure;
    if (!writeAll(descriptor, bytes.constData(), std::size_t(bytes.size()))
        || ::fsync(descriptor) != 0)
        failure = systemError();
    if (::close(descriptor) != 0 && failure.empty())
        failure = systemError();
    return failure;
}

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rename reaches the disk with the folder that holds the name.
void syncFolder(const std::string &folder)
{
    const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    ::fsync(descriptor);
    ::close(descriptor);
}

// mkostemp makes a name nobody had, with O_EXCL, so nothing planted beside
// the path is opened either; rename replaces the name at the path itself.
std::string replace(const std::string &path, const QByteArray &bytes)
{
    std::string temporary = path + ".XXXXXX";
    const int descriptor = ::mkostemp(&temporary[0], O_CLOEXEC);
    if (descriptor < 0)
        return systemError();
    std::string failure = fill(descriptor, bytes);
    if (failure.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        failure = systemError();
    if (!failure.empty()) {
        ::unlink(temporary.c_str());
        return failure;
    }
    syncFolder(folderOf(path));
    return failure;
}

} // namespace

AtomicFile::AtomicFile(const QString &path, const QByteArray &bytes)
    : m_failure(replace(QFile::encodeName(path).toStdString(), bytes))
{
}
