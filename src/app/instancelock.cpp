#include "app/instancelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <cerrno>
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

// ":0", ":0.0" and "unix:0" are one X display; a Wayland display is named
// by its socket.
QString displayName()
{
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (!wayland.isEmpty())
        return QStringLiteral("wayland-") + wayland;
    QString x = qEnvironmentVariable("DISPLAY");
    if (x.isEmpty())
        return QStringLiteral("none");
    const int colon = x.lastIndexOf(QLatin1Char(':'));
    const int screen = x.indexOf(QLatin1Char('.'), colon);
    if (screen > colon)
        x.truncate(screen);
    if (x.startsWith(QLatin1String("unix:")))
        x.remove(0, 4);
    return QStringLiteral("x") + x;
}

QString userName()
{
    const passwd *user = ::getpwuid(::geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString::number(::geteuid());
}

// Qt's runtime folder where the session names none.
QString fallbackFolder()
{
    return QDir::tempPath() + QStringLiteral("/runtime-") + userName();
}

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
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
int openRuntimeFolder(const QString &path, bool named, QString *problem)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (!named)
        ::mkdir(encoded.constData(), 0700);
    const int folder = ::open(encoded.constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC | (named ? 0 : O_NOFOLLOW));
    struct stat status = {};
    if (folder >= 0 && ::fstat(folder, &status) == 0 && isUsersOwn(status))
        return folder;
    *problem = folder >= 0 || !named
            ? QStringLiteral("\"%1\" is not a folder of this user's alone to keep the lock in")
                      .arg(path)
            : QStringLiteral("cannot use the lock file's folder \"%1\": %2")
                      .arg(path, systemError());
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
bool statAt(int folder, const QByteArray &name, struct stat *status)
{
    return ::fstatat(folder, name.constData(), status, AT_SYMLINK_NOFOLLOW) == 0;
}

// The process that holds a lock on the file, as the kernel tells (0 when it
// runs where this one cannot see it); -1 where none does, or no longer.
qint64 lockHolder(int file)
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
            QThread::msleep(ReplacingPauseMs);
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
QByteArray lockText()
{
    char program[4096] = {};
    const ssize_t length = ::readlink("/proc/self/exe", program, sizeof program - 1);
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return QByteArray::number(qint64(::getpid())) + '\n'
            + QFileInfo(QString::fromLocal8Bit(program, int(qMax<ssize_t>(length, 0))))
                      .fileName()
                      .toLocal8Bit()
            + '\n' + QByteArray(host) + '\n';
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
    const bool named = !qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR");
    const int folder = openRuntimeFolder(QFileInfo(m_path).path(), named, &m_problem);
    if (folder < 0)
        return m_result = Result::Unavailable;
    const QByteArray name = QFile::encodeName(QFileInfo(m_path).fileName());
    Attempt attempt = Attempt::Again;
    for (int i = 0; i < MaxAttempts && attempt != Attempt::Done; ++i) {
        attempt = lockAtPath(folder, name);
        if (attempt == Attempt::Replace)
            attempt = replace(folder, name);
    }
    ::close(folder);
    if (attempt != Attempt::Done)
        fail(QStringLiteral("the lock file \"%1\" keeps changing").arg(m_path));
    return m_result;
}

// Opening waits on nothing and follows no link, and the kernel's lock, not
// the file's text, says whether a launcher holds it.
InstanceLock::Attempt InstanceLock::lockAtPath(int folder, const QByteArray &name)
{
    struct stat status = {};
    if (statAt(folder, name, &status) && !isLockFile(status))
        return Attempt::Replace;
    const int file =
            ::openat(folder, name.constData(),
                     O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
    if (file < 0 && (errno == ELOOP || errno == EISDIR || errno == ENXIO))
        return Attempt::Again;
    if (file < 0)
        return fail(
                QStringLiteral("cannot use the lock file \"%1\": %2").arg(m_path, systemError()));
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
    const QString problem =
            QStringLiteral("cannot lock the lock file \"%1\": %2").arg(m_path, systemError());
    const qint64 holder = busy ? lockHolder(file) : -1;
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
InstanceLock::Attempt InstanceLock::replace(int folder, const QByteArray &name)
{
    const ReplacingTurn turn(folder);
    struct stat status = {};
    if (!statAt(folder, name, &status) || isLockFile(status))
        return Attempt::Again;
    const QByteArray fresh = '.' + name + '.' + QByteArray::number(qint64(::getpid()));
    ::unlinkat(folder, fresh.constData(), 0);
    const int file = ::openat(folder, fresh.constData(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    struct flock lock = wholeFile(F_WRLCK);
    // A folder is replaced only while it holds nothing.
    const bool replaced = file >= 0 && ::fcntl(file, F_SETLK, &lock) == 0
            && (!S_ISDIR(status.st_mode) || ::unlinkat(folder, name.constData(), AT_REMOVEDIR) == 0)
            && ::renameat(folder, fresh.constData(), folder, name.constData()) == 0;
    if (replaced) {
        keep(file);
        return Attempt::Done;
    }
    const QString problem = QStringLiteral("cannot replace \"%1\": %2").arg(m_path, systemError());
    if (file >= 0)
        ::close(file);
    ::unlinkat(folder, fresh.constData(), 0);
    return fail(problem);
}

void InstanceLock::keep(int descriptor)
{
    m_file = descriptor;
    m_holder = ::getpid();
    m_result = Result::Taken;
    const QByteArray text = lockText();
    if (::ftruncate(m_file, 0) == 0)
        ::pwrite(m_file, text.constData(), size_t(text.size()), 0);
}

InstanceLock::Attempt InstanceLock::fail(const QString &problem)
{
    m_problem = problem;
    m_result = Result::Unavailable;
    return Attempt::Done;
}

QString InstanceLock::defaultPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = fallbackFolder();
    // Whatever the display's name holds, the lock stays one file in the folder.
    const QString name = displayName().replace(
            QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return folder + QStringLiteral("/zintaro-") + name + QStringLiteral(".lock");
}
