#include "common/safefile.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr mode_t SharedPermissions = 0666;
constexpr mode_t OwnerOnlyPermissions = 0600;

// The trace file is written thousands of times a run: one message per name
// is enough to say why it stays empty.
void refuse(const char *name, const char *why = "is not a regular file")
{
    static std::mutex guard;
    static std::set<std::string> refused;
    const std::lock_guard<std::mutex> lock(guard);
    if (refused.insert(name).second)
        std::cerr << "Zintaro: \"" << name << "\" " << why << "; not writing to it" << std::endl;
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

// A file of ours has no other name and no other owner: one that has was put
// there, as a link is, to make us write into someone else's file.
bool isPlanted(int descriptor)
{
    struct stat status = {};
    return ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)
            && (status.st_nlink > 1 || status.st_uid != ::geteuid());
}

// Only our name for it goes: the file itself is never written.
bool removePlanted(const char *name)
{
    if (::unlink(name) != 0) {
        refuse(name, "has other links or another owner and cannot be replaced");
        return false;
    }
    std::cerr << "Zintaro: \"" << name
              << "\" had other links or another owner; replaced it with a file of its own"
              << std::endl;
    return true;
}

// The last bytes of a regular file of ours; empty for anything else.
std::string readTail(const char *name, std::size_t bytes)
{
    const int descriptor = ::open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return std::string();
    struct stat status = {};
    std::string tail;
    if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        const off_t start = std::max<off_t>(0, status.st_size - off_t(bytes));
        tail.resize(std::size_t(status.st_size - start));
        const ssize_t read = ::pread(descriptor, &tail[0], tail.size(), start);
        tail.resize(read > 0 ? std::size_t(read) : 0);
    }
    ::close(descriptor);
    return tail;
}

} // namespace

SafeFile::SafeFile(const char *name, Mode mode, Access access)
{
    const int descriptor = open(name, mode, access);
    if (descriptor >= 0 && accept(name, descriptor, access)
        && (mode == Mode::Append || ::ftruncate(descriptor, 0) == 0))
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
    // Truncated only once it is known to be ours (see the constructor).
    const int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
            | (mode == Mode::Append ? O_APPEND : 0);
    const mode_t permissions =
            access == Access::OwnerOnly ? OwnerOnlyPermissions : SharedPermissions;
    int descriptor = ::open(name, flags, permissions);
    // A link planted again between the removal and the new open is not
    // followed either: O_EXCL fails on it.
    if (descriptor < 0 && errno == ELOOP && removeLink(name))
        descriptor = ::open(name, flags | O_EXCL, permissions);
    else if (descriptor >= 0 && isPlanted(descriptor)) {
        ::close(descriptor);
        descriptor = removePlanted(name) ? ::open(name, flags | O_EXCL, permissions) : -1;
        if (descriptor < 0)
            return descriptor;
    }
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

long long SafeFile::size() const
{
    struct stat status = {};
    return isOpen() && ::fstat(m_descriptor, &status) == 0 ? status.st_size : -1;
}

bool SafeFile::write(const char *name, Mode mode, const std::string &bytes)
{
    SafeFile file(name, mode);
    return file.write(bytes.data(), bytes.size());
}

// The tail is written beside the file and renamed over it: the file is never
// seen half cut, and whatever stands under its name is replaced, never
// written through.
bool SafeFile::keepTail(const char *name, std::size_t bytes)
{
    const std::string tail = readTail(name, bytes);
    const std::size_t cut = tail.find('\n');
    const std::string kept = cut == std::string::npos ? std::string() : tail.substr(cut + 1);
    const std::string temporary = std::string(name) + ".tail";
    return write(temporary.c_str(), Mode::Truncate, kept) && ::rename(temporary.c_str(), name) == 0;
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
