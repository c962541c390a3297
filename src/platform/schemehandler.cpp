/*
 * Keeps a handler's desktop file and command line, which ExecLine turns into a command for a given
 * address, and lists the mimeapps.list files in order of precedence.
 */
#include "platform/schemehandler.h"

#include "common/desktopentry/execline.h"
#include "platform/xdgapplicationfolders.h"

#include <QStandardPaths>

namespace {

QStringList currentDesktops()
{
    // "ubuntu:GNOME" gives "ubuntu" and "gnome", since the file names carry the desktop in lower
    // case.
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
            .toLower()
            .split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

} // namespace

SchemeHandler::SchemeHandler(const QString &desktop_file, const std::string &exec)
    : m_desktop_file(desktop_file), m_exec(exec)
{
}

std::string SchemeHandler::command(const std::string &url) const
{
    return ExecLine::opening(m_exec, url);
}

QStringList SchemeHandler::listFiles()
{
    const QStringList folders = configFolders() + XdgApplicationFolders::xdgFolders();
    const QStringList desktops = currentDesktops();
    QStringList files;
    for (const QString &folder : folders) {
        // Folder order outweighs desktop: for desktops a and b, each folder gives a-mimeapps.list,
        // b-mimeapps.list, then mimeapps.list.
        for (const QString &desktop : desktops)
            files << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

QStringList SchemeHandler::configFolders()
{
    return QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
}
