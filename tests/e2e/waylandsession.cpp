/*
 * Starts a headless compositor as a child process, finds the socket it listens on and runs client
 * tools against it. The constructor launches it, waits for the socket and, for sway, holds a
 * pointer; a step that fails skips those after it and leaves m_ready false. Clients find the
 * compositor through clientEnvironment(), which hands them m_socket, so it is of use only once the
 * socket is there. The destructor goes the other way: the held pointer first, then the compositor.
 */
#include "waylandsession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

namespace {

const QString WestonSocket = QStringLiteral("zintaro-weston");

// The deadline is in milliseconds and is looked at only between checks: done() runs at least once,
// and once more after the last sleep, but a slow done() is not cut short.
bool pollUntil(const std::function<bool()> &done, int deadline)
{
    QDeadlineTimer timer(deadline);
    while (!done()) {
        if (timer.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

// A folder only the given user can enter, under the shared temporary
// folder: the test's own folder is closed to other users.
bool handOver(const QString &folder, const char *user)
{
    // The entry is null for an unknown user and otherwise belongs to the C library, so it is not
    // freed. Giving a folder to another user takes root, which can still set the permissions
    // afterwards.
    const passwd *account = getpwnam(user);
    return account
            && chown(QFile::encodeName(folder).constData(), account->pw_uid, account->pw_gid) == 0
            && QFile::setPermissions(folder,
                                     QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                             | QFileDevice::ExeOwner);
}

} // namespace

WaylandSession::WaylandSession(Compositor compositor, const QString &folder, const QSize &screen)
    : m_compositor(compositor), m_folder(folder), m_screen(screen)
{
    QDir().mkpath(m_folder);
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    m_server.setStandardOutputFile(m_folder + QStringLiteral("/compositor.log"));
    m_ready = (compositor == Compositor::Weston ? startWeston() : startSway()) && waitForSocket()
            && (compositor == Compositor::Weston || holdPointer());
}

// sway runs as a child of runuser, which does not pass a signal on to it:
// it is asked to end through its own control socket first.
WaylandSession::~WaylandSession()
{
    // The held pointer goes while the compositor still runs: the end of its input ends its reading
    // loop, and it then makes a last round trip before it exits.
    if (m_held_pointer.state() != QProcess::NotRunning) {
        m_held_pointer.closeWriteChannel();
        if (!m_held_pointer.waitForFinished(5000))
            m_held_pointer.kill();
        m_held_pointer.waitForFinished();
    }
    if (m_compositor == Compositor::Sway) {
        // Qt lists sockets under QDir::System, not among the files.
        const QStringList controls =
                QDir(m_runtime).entryList({ QStringLiteral("sway-ipc.*") }, QDir::System);
        if (!controls.isEmpty())
            run(QStringLiteral("swaymsg"),
                { QStringLiteral("-s"), m_runtime + QLatin1Char('/') + controls.first(),
                  QStringLiteral("exit") });
        m_server.waitForFinished(5000);
    }
    // For Weston this is the usual way out, for sway the fallback when the exit command did not
    // end it. kill() does not wait, so the last wait collects the process.
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished();
    }
    if (m_compositor == Compositor::Sway)
        QDir(m_runtime).removeRecursively();
}

// Empty when the compositor is not in the PATH.
QString WaylandSession::program(Compositor compositor)
{
    return QStandardPaths::findExecutable(
            compositor == Compositor::Weston ? QStringLiteral("weston") : QStringLiteral("sway"));
}

bool WaylandSession::startWeston()
{
    m_runtime = m_folder + QStringLiteral("/runtime");
    QDir().mkpath(m_runtime);
    QFile::setPermissions(m_runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The path is settled before the server starts. Linux limits a socket path to 107 bytes, and
    // "/runtime/zintaro-weston" takes 23 of them, which leaves 84 for m_folder.
    m_socket = m_runtime + QLatin1Char('/') + WestonSocket;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime);
    // Nothing started from here should pick up the display of the session the test runs in.
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.remove(QStringLiteral("DISPLAY"));
    m_server.setProcessEnvironment(environment);
    // --debug offers the screenshot protocol.
    m_server.start(program(Compositor::Weston),
                   { QStringLiteral("--backend=headless-backend.so"),
                     QStringLiteral("--use-pixman"), QStringLiteral("--no-config"),
                     QStringLiteral("--idle-time=0"),
                     QStringLiteral("--width=%1").arg(m_screen.width()),
                     QStringLiteral("--height=%1").arg(m_screen.height()),
                     QStringLiteral("--socket=") + WestonSocket, QStringLiteral("--debug") });
    return m_server.waitForStarted(Deadline);
}

bool WaylandSession::startSway()
{
    // mkdtemp() writes the final name over the X's, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zintaro-sway-XXXXXX";
    if (!mkdtemp(pattern))
        return false;
    m_runtime = QString::fromLocal8Bit(pattern);
    const QString config = m_runtime + QStringLiteral("/config");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QStringLiteral("output HEADLESS-1 resolution %1x%2\ndefault_border none\n")
                              .arg(m_screen.width())
                              .arg(m_screen.height())
                              .toLatin1())
                < 0)
        return false;
    // Closing writes out what is still buffered, so sway reads a complete file.
    file.close();
    // With -i sway sees only the variables listed here. PATH is not among them, hence the full
    // path from program().
    const QStringList command = { QStringLiteral("env"),
                                  QStringLiteral("-i"),
                                  QStringLiteral("XDG_RUNTIME_DIR=") + m_runtime,
                                  QStringLiteral("HOME=") + m_runtime,
                                  QStringLiteral("WLR_BACKENDS=headless"),
                                  QStringLiteral("WLR_RENDERER=pixman"),
                                  QStringLiteral("WLR_LIBINPUT_NO_DEVICES=1"),
                                  QStringLiteral("WLR_HEADLESS_OUTPUTS=1"),
                                  program(Compositor::Sway),
                                  QStringLiteral("-c"),
                                  config };
    if (geteuid() != 0) {
        m_server.start(command.first(), command.mid(1));
    } else {
        if (!handOver(m_runtime, "nobody"))
            return false;
        // The "--" ends runuser's own options, so the -i that follows reaches env: runuser -u
        // nobody -- env -i ...
        m_server.start(
                QStringLiteral("runuser"),
                QStringList { QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--") }
                        + command);
    }
    return m_server.waitForStarted(Deadline);
}

// sway names its socket after the first free number.
bool WaylandSession::waitForSocket()
{
    return pollUntil(
                   [this] {
                       if (m_server.state() == QProcess::NotRunning)
                           return true;
                       if (m_socket.isEmpty()) {
                           // The pattern also fits the lock file beside a socket, but that is a
                           // regular file and QDir::System leaves it out: of wayland-1 and
                           // wayland-1.lock only the first is listed.
                           const QStringList sockets = QDir(m_runtime).entryList(
                                   { QStringLiteral("wayland-*") }, QDir::System);
                           if (!sockets.isEmpty())
                               m_socket = m_runtime + QLatin1Char('/') + sockets.first();
                       }
                       // Weston's path is known from the start, so there the wait is for the file
                       // itself.
                       return !m_socket.isEmpty() && QFile::exists(m_socket);
                   },
                   Deadline)
            && m_server.state() == QProcess::Running;
}

// A client asks for the seat's pointer when told the seat has one: with one
// held from the start, the pointers of the steps that come and go later
// change nothing that a client has to catch up with.
bool WaylandSession::holdPointer()
{
    m_held_pointer.setProcessEnvironment(clientEnvironment());
    m_held_pointer.setProcessChannelMode(QProcess::ForwardedChannels);
    // Without arguments the tool reads its standard input, a pipe that stays open and empty until
    // the destructor closes it.
    m_held_pointer.start(QStringLiteral(VIRTUAL_POINTER), QStringList());
    return m_held_pointer.waitForStarted(Deadline);
}

// The tool sleeps 8 ms after a move and 40 ms after a press or release, all within Deadline: a
// move, a press and a release take at least 88 ms, and 3750 moves would use up the whole 30000.
bool WaylandSession::point(const QByteArray &steps) const
{
    QProcess pointer;
    pointer.setProcessEnvironment(clientEnvironment());
    pointer.setProcessChannelMode(QProcess::ForwardedChannels);
    pointer.start(QStringLiteral(VIRTUAL_POINTER), QStringList());
    pointer.write(steps);
    // The channel closes once the steps are written; without that end of input the tool would wait
    // for more until the deadline.
    pointer.closeWriteChannel();
    return pointer.waitForFinished(Deadline) && pointer.exitStatus() == QProcess::NormalExit
            && pointer.exitCode() == 0;
}

QProcessEnvironment WaylandSession::clientEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // libwayland takes an absolute path as it is, so a client needs no XDG_RUNTIME_DIR that
    // matches the compositor's.
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    environment.remove(QStringLiteral("DISPLAY"));
    return environment;
}

bool WaylandSession::run(const QString &program, const QStringList &arguments,
                         const QString &folder) const
{
    QProcess tool;
    tool.setProcessEnvironment(clientEnvironment());
    tool.setWorkingDirectory(folder.isEmpty() ? m_folder : folder);
    tool.start(program, arguments);
    // False as well when the program cannot start or runs out of time; in the latter case the
    // QProcess kills it on leaving scope.
    return tool.waitForFinished(Deadline) && tool.exitStatus() == QProcess::NormalExit
            && tool.exitCode() == 0;
}

// weston-screenshooter names its picture by the time, in its working folder.
QImage WaylandSession::screenshot() const
{
    const QString folder = m_folder + QStringLiteral("/screenshot");
    // Emptied each time, so that a picture from an earlier call cannot pass for this one.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    if (m_compositor == Compositor::Sway) {
        const QString path = folder + QStringLiteral("/screen.png");
        return run(QStringLiteral("grim"), { path }) ? QImage(path) : QImage();
    }
    if (!run(QStringLiteral("weston-screenshooter"), {}, folder))
        return QImage();
    const QStringList shots = QDir(folder).entryList({ QStringLiteral("*.png") }, QDir::Files);
    return shots.isEmpty() ? QImage() : QImage(folder + QLatin1Char('/') + shots.first());
}
