/*
 * Opens a file, checks the opened descriptor and reads it into memory up to a bound. Each step
 * reports failure as a constant text, null meaning success, and the first failure stops the steps
 * after it. The constructor closes the descriptor in either case.
 */
#include "common/outsidefile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char *const CannotOpen = "cannot be opened";
const char *const SymbolicLink = "a symbolic link";
const char *const NotRegular = "not a regular file";
const char *const TooLarge = "larger than the launcher reads";
const char *const ReadError = "read error";

constexpr std::size_t FirstChunk = 4096;

} // namespace

OutsideFile::OutsideFile(const std::string &path, std::size_t max_size, Links links)
{
    const int descriptor = open(path, links);
    if (descriptor < 0) {
        // With O_NOFOLLOW, ELOOP tells of a link at the path itself; when links are followed it
        // means too many of them, so the general reason is given.
        m_failure = errno == ELOOP && links == Links::Refused ? SymbolicLink : CannotOpen;
        return;
    }
    std::size_t size_hint = 0;
    m_failure = checkRegular(descriptor, &size_hint);
    if (!m_failure)
        m_failure = read(descriptor, size_hint, max_size);
    ::close(descriptor);
    // Bytes read before an error or past the bound are dropped, so a failed reading leaves none.
    if (m_failure)
        m_bytes.clear();
}

OutsideFile::OutsideFile(const QString &path, std::size_t max_size, Links links)
    : OutsideFile(QFile::encodeName(path).toStdString(), max_size, links)
{
}

bool OutsideFile::isRegularFile(const std::string &path)
{
    const int descriptor = open(path, Links::Followed);
    if (descriptor < 0)
        return false;
    std::size_t size_hint = 0;
    const bool regular = checkRegular(descriptor, &size_hint) == nullptr;
    ::close(descriptor);
    return regular;
}

// Without O_NONBLOCK, opening a pipe waits for a writer, for ever.
int OutsideFile::open(const std::string &path, Links links)
{
    // O_NOCTTY keeps a terminal at the path from becoming the process's controlling one.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY
            | (links == Links::Refused ? O_NOFOLLOW : 0);
    int descriptor = -1;
    do {
        descriptor = ::open(path.c_str(), flags);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

const char *OutsideFile::checkRegular(int descriptor, std::size_t *size_hint)
{
    struct stat status = {};
    if (::fstat(descriptor, &status) != 0)
        return CannotOpen;
    if (!S_ISREG(status.st_mode))
        return NotRegular;
    *size_hint = static_cast<std::size_t>(std::max<off_t>(status.st_size, 0));
    return nullptr;
}

// The size the file reports only sizes the first buffer: sysfs files report
// a page however short their text is, and a file can grow while it is read.
// One byte beyond the bound tells a file that is too large.
const char *OutsideFile::read(int descriptor, std::size_t size_hint, std::size_t max_size)
{
    // With max_size 10 the limit is 11: a file of 10 bytes passes, while an eleventh byte ends the
    // loop and gives TooLarge.
    const std::size_t limit = max_size + 1;
    // The extra byte leaves room for the read that returns 0 at the end, so a file of the reported
    // size needs no second buffer.
    m_bytes.resize(std::min(limit, std::max(size_hint + 1, FirstChunk)));
    std::size_t filled = 0;
    while (filled < limit) {
        // Doubling from at least FirstChunk, capped at the limit, keeps the space passed to read
        // above zero; a zero count would look like the end of the file.
        if (filled == m_bytes.size())
            m_bytes.resize(std::min(limit, 2 * m_bytes.size()));
        const ssize_t count = ::read(descriptor, &m_bytes[filled], m_bytes.size() - filled);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return ReadError;
        if (count == 0)
            break;
        filled += static_cast<std::size_t>(count);
    }
    // Cuts off the unused part of the buffer, which resize had filled with null bytes.
    m_bytes.resize(filled);
    return filled > max_size ? TooLarge : nullptr;
}
