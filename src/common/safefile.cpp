#include "common/safefile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <cerrno>
#include <iostream>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t SharedPermissions = 0666;
constexpr mode_t OwnerOnlyPermissions = 0600;

// The trace file is written thousands of times a run: one message per name
// is enough to say why it stays empty.
void refuse(const char *name)
{
    static std::set<std::string> refused;
    if (refused.insert(name).second)
        std::cerr << "Zintaro: \"" << name << "\" is not a regular file; not writing to it"
                  << std::endl;
}

// Only the link itself goes: its target is never opened.
bool removeLink(const char *name)
{
    struct stat status = {};
    if (::lstat(name, &status) != 0 || !S_ISLNK(status.st_mode) || ::unlink(name) != 0)
        return false;
    std::cerr << "Zintaro: \"" << name
              << "\" was a symbolic link; replaced it with a file of its own" << std::endl;
    return true;
}

} // namespace

SafeFile::SafeFile(const char *name, Mode mode, Access access)
{
    const int descriptor = open(name, mode, access);
    if (descriptor >= 0 && accept(name, descriptor, access))
        m_descriptor = descriptor;
    else if (descriptor >= 0)
        ::close(descriptor);
}

SafeFile::~SafeFile()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

// O_NONBLOCK keeps a FIFO from holding start-up until someone reads it: with
// no reader the open fails at once, with one it succeeds and accept()
// turns it down.
int SafeFile::open(const char *name, Mode mode, Access access) const
{
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
            | (mode == Mode::Append ? O_APPEND : O_TRUNC);
    const mode_t permissions =
            access == Access::OwnerOnly ? OwnerOnlyPermissions : SharedPermissions;
    int descriptor = ::open(name, flags, permissions);
    // A link planted again between the removal and the new open is not
    // followed either: O_EXCL fails on it.
    if (descriptor < 0 && errno == ELOOP && removeLink(name))
        descriptor = ::open(name, flags | O_EXCL, permissions);
    if (descriptor < 0 && (errno == ENXIO || errno == EISDIR || errno == ELOOP || errno == EEXIST))
        refuse(name);
    return descriptor;
}

// A file that existed before keeps its permissions unless only its owner
// may read it; then it must be ours to narrow them.
bool SafeFile::accept(const char *name, int descriptor, Access access) const
{
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0)
        return false;
    if (!S_ISREG(status.st_mode)) {
        refuse(name);
        return false;
    }
    return access == Access::Shared || (status.st_mode & 0777) == OwnerOnlyPermissions
            || ::fchmod(descriptor, OwnerOnlyPermissions) == 0;
}

bool SafeFile::write(const char *data, std::size_t size)
{
    while (isOpen() && size > 0) {
        const ssize_t written = ::write(m_descriptor, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= std::size_t(written);
    }
    return isOpen();
}

bool SafeFile::write(const char *name, Mode mode, const std::string &bytes)
{
    SafeFile file(name, mode);
    return file.write(bytes.data(), bytes.size());
}

bool SafeFile::save(const QImage &image, const char *name, Access access)
{
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    SafeFile file(name, Mode::Truncate, access);
    return file.write(png.constData(), std::size_t(png.size()));
}
