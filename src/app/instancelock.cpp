#include "app/instancelock.h"

#include <QRegularExpression>
#include <QStandardPaths>

namespace {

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

} // namespace

InstanceLock::InstanceLock()
{
    // A launcher runs for days: only its process being gone makes its lock
    // stale.
    m_file.setStaleLockTime(0);
}

InstanceLock::Result InstanceLock::take()
{
    if (m_file.tryLock(0))
        return Result::Taken;
    return m_file.error() == QLockFile::LockFailedError ? Result::HeldByAnother
                                                        : Result::Unavailable;
}

qint64 InstanceLock::holder() const
{
    qint64 pid = 0;
    QString host;
    QString application;
    return m_file.getLockInfo(&pid, &host, &application) ? pid : 0;
}

QString InstanceLock::defaultPath()
{
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Whatever the display's name holds, the lock stays one file in the folder.
    const QString name = displayName().replace(
            QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
    return folder + QStringLiteral("/zintaro-") + name + QStringLiteral(".lock");
}
