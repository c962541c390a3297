#include "app/instancelock.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A lock that changes under our feet this often is someone's game.
constexpr int MaxAttempts = 10;
// How long a start waits for another start that is replacing a stale lock.
constexpr int ReplacingWaitMs = 1000;
constexpr int ReplacingPauseMs = 5;

std::string environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

// ":0", ":0.0" and "unix:0" are one X display; a Wayland display is named
// by its socket.
std::string displayName()
{
    const std::string wayland = environment("WAYLAND_DISPLAY");
    if (!wayland.empty())
        return "wayland-" + wayland;
    std::string x = environment("DISPLAY");
    if (x.empty())
        return "none";
    const std::size_t colon = x.rfind(':');
    const std::size_t screen = x.find('.', colon == std::string::npos ? 0 : colon);
    if (colon != std::string::npos && screen != std::string::npos)
        x.resize(screen);
    if (x.compare(0, 5, "unix:") == 0)
        x.erase(0, 4);
    return "x" + x;
}

// Whatever the display's name holds, the lock stays one file in the folder.
std::string fileNameFor(std::string display)
{
    for (char &byte : display) {
        const bool plain = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z')
                || (byte >= '0' && byte <= '9') || byte == '.' || byte == '_' || byte == '-';
        if (!plain)
            byte = '_';
    }
    return "zintaro-" + display + ".lock";
}

std::string userName()
{
    const passwd *user = ::getpwuid(::geteuid());
    return user ? user->pw_name : std::to_string(::geteuid());
}

// Qt's runtime folder where the session names none, in the temporary
// folder as Qt finds it.
std::string fallbackFolder()
{
    std::string temporary = environment("TMPDIR");
    while (temporary.size() > 1 && temporary.back() == '/')
        temporary.pop_back();
    return (temporary.empty() ? "/tmp" : temporary) + "/runtime-" + userName();
}

std::string systemError()
{
    return std::strerror(errno);
}

std::string quoted(const std::string &path)
{
    return "\"" + path + "\"";
}

// Whoever else may write to the folder could put a lock there, or take it
// away, under the launcher's feet.
bool isUsersOwn(const struct stat &status)
{
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid()
            && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// What the launcher writes its text into and locks: a file of the user's
// own with no other name, which writing cannot carry into another file.
bool isLockFile(const struct stat &status)
{
    return S_ISREG(status.st_mode) && status.st_uid == ::geteuid() && status.st_nlink == 1;
}

// The folder the session names is the user's; Qt's runtime folder in the
// shared temporary folder may have been made by anyone, as a link even, so
// it is made for the user alone where it is missing, and taken only as a
// folder of the user's alone.
int openRuntimeFolder(const std::string &path, bool named, std::string *problem)
{
    if (!named)
        ::mkdir(path.c_str(), 0700);
    const int folder =
            ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (named ? 0 : O_NOFOLLOW));
    struct stat status = {};
    if (folder >= 0 && ::fstat(folder, &status) == 0 && isUsersOwn(status))
        return folder;
    *problem = folder >= 0 || !named
            ? quoted(path) + " is not a folder of this user's alone to keep the lock in"
            : "cannot use the lock file's folder " + quoted(path) + ": " + systemError();
    if (folder >= 0)
        ::close(folder);
    return -1;
}

struct flock wholeFile(short type)
{
    struct flock lock = {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    return lock;
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// What is at the name in the folder, a link itself rather than its target.
bool statAt(int folder, const std::string &name, struct stat *status)
{
    return ::fstatat(folder, name.c_str(), status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The process that holds a lock on the file, as the kernel tells (0 when it
// runs where this one cannot see it); -1 where none does, or no longer.
long long lockHolder(int file)
{
    struct flock lock = wholeFile(F_WRLCK);
    return ::fcntl(file, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK ? lock.l_pid : -1;
}

// Only one start at a time replaces a stale lock, so that one start cannot
// throw away the lock another has just put in its place. A process that
// keeps the folder locked only makes a start go on without waiting longer.
class ReplacingTurn
{
public:
    explicit ReplacingTurn(int folder) : m_folder(folder)
    {
        for (int waited = 0; waited < ReplacingWaitMs; waited += ReplacingPauseMs) {
            if (::flock(m_folder, LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            ::usleep(ReplacingPauseMs * 1000);
        }
    }
    ~ReplacingTurn() { ::flock(m_folder, LOCK_UN); }

    ReplacingTurn(const ReplacingTurn &) = delete;
    ReplacingTurn &operator=(const ReplacingTurn &) = delete;

private:
    int m_folder;
};

// The text of the lock, as Qt's lock files have it: process, program and
// host, so that people, and launchers that lock with Qt, see whose it is.
std::string lockText()
{
    char program[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    const std::string path(program, std::size_t(length > 0 ? length : 0));
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return std::to_string(::getpid()) + '\n' + path.substr(path.rfind('/') + 1) + '\n' + host
            + '\n';
}

} // namespace

InstanceLock::InstanceLock() = default;

InstanceLock::~InstanceLock()
{
    if (m_file >= 0)
        ::close(m_file);
}

InstanceLock::Result InstanceLock::take()
{
    if (m_file >= 0)
        return Result::Taken;
    m_holder = 0;
    const std::size_t slash = m_path.rfind('/');
    const bool named = !environment("XDG_RUNTIME_DIR").empty();
    const int folder = openRuntimeFolder(m_path.substr(0, slash), named, &m_problem);
    if (folder < 0)
        return m_result = Result::Unavailable;
    const std::string name = m_path.substr(slash + 1);
    Attempt attempt = Attempt::Again;
    for (int i = 0; i < MaxAttempts && attempt != Attempt::Done; ++i) {
        attempt = lockAtPath(folder, name);
        if (attempt == Attempt::Replace)
            attempt = replace(folder, name);
    }
    ::close(folder);
    if (attempt != Attempt::Done)
        fail("the lock file " + quoted(m_path) + " keeps changing");
    return m_result;
}

// Opening waits on nothing and follows no link, and the kernel's lock, not
// the file's text, says whether a launcher holds it.
InstanceLock::Attempt InstanceLock::lockAtPath(int folder, const std::string &name)
{
    struct stat status = {};
    if (statAt(folder, name, &status) && !isLockFile(status))
        return Attempt::Replace;
    const int file =
            ::openat(folder, name.c_str(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (file < 0 && (errno == ELOOP || errno == EISDIR || errno == ENXIO))
        return Attempt::Again;
    if (file < 0)
        return fail("cannot use the lock file " + quoted(m_path) + ": " + systemError());
    struct stat opened = {};
    struct flock lock = wholeFile(F_WRLCK);
    if (::fstat(file, &opened) != 0 || !isLockFile(opened)) {
        ::close(file);
        return Attempt::Again;
    }
    if (::fcntl(file, F_SETLK, &lock) == 0) {
        // Another start may have replaced it between the opening and the lock.
        if (!statAt(folder, name, &status) || !sameFile(status, opened)) {
            ::close(file);
            return Attempt::Again;
        }
        keep(file);
        return Attempt::Done;
    }
    const bool busy = errno == EAGAIN || errno == EACCES;
    const std::string problem =
            "cannot lock the lock file " + quoted(m_path) + ": " + systemError();
    const long long holder = busy ? lockHolder(file) : -1;
    ::close(file);
    if (!busy)
        return fail(problem);
    if (holder < 0)
        return Attempt::Again;
    m_holder = holder;
    m_result = Result::HeldByAnother;
    return Attempt::Done;
}

// The new lock is made and locked beside the stale one, then renamed over
// it: whatever stood there is replaced, a link never followed.
InstanceLock::Attempt InstanceLock::replace(int folder, const std::string &name)
{
    const ReplacingTurn turn(folder);
    struct stat status = {};
    if (!statAt(folder, name, &status) || isLockFile(status))
        return Attempt::Again;
    const std::string fresh = "." + name + "." + std::to_string(::getpid());
    ::unlinkat(folder, fresh.c_str(), 0);
    const int file = ::openat(folder, fresh.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    struct flock lock = wholeFile(F_WRLCK);
    // A folder is replaced only while it holds nothing.
    const bool replaced = file >= 0 && ::fcntl(file, F_SETLK, &lock) == 0
            && (!S_ISDIR(status.st_mode) || ::unlinkat(folder, name.c_str(), AT_REMOVEDIR) == 0)
            && ::renameat(folder, fresh.c_str(), folder, name.c_str()) == 0;
    if (replaced) {
        keep(file);
        return Attempt::Done;
    }
    const std::string problem = "cannot replace " + quoted(m_path) + ": " + systemError();
    if (file >= 0)
        ::close(file);
    ::unlinkat(folder, fresh.c_str(), 0);
    return fail(problem);
}

void InstanceLock::keep(int descriptor)
{
    m_file = descriptor;
    m_holder = ::getpid();
    m_result = Result::Taken;
    const std::string text = lockText();
    if (::ftruncate(m_file, 0) == 0 && ::pwrite(m_file, text.data(), text.size(), 0) < 0)
        m_problem = "cannot write the lock file's text: " + systemError();
}

InstanceLock::Attempt InstanceLock::fail(const std::string &problem)
{
    m_problem = problem;
    m_result = Result::Unavailable;
    return Attempt::Done;
}

std::string InstanceLock::defaultPath()
{
    const std::string named = environment("XDG_RUNTIME_DIR");
    return (named.empty() ? fallbackFolder() : named) + "/" + fileNameFor(displayName());
}
