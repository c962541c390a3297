#include "platform/schemehandler.h"

#include "common/desktopentry/desktopentrygroup.h"
#include "common/desktopentry/execline.h"
#include "common/outsidefile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char *const Groups[] = { "Default Applications", "Added Associations" };

// mimeapps.list and its desktop-specific variants are small key files.
constexpr std::size_t MaxListSize = 1024 * 1024;

QStringList currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP")
            .toLower()
            .split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QString trimmedLine(const std::string &line)
{
    return QString::fromUtf8(line.data(), int(line.size())).trimmed();
}

// The desktop file IDs a list file gives the MIME type in one group.
QStringList associations(const QString &list_file, const QString &group, const QString &mime_type)
{
    const OutsideFile file(list_file, MaxListSize);
    QString current_group;
    QStringList ids;
    for (const std::string &line : DesktopEntryGroup::splitLines(file.bytes())) {
        const QString text = trimmedLine(line);
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            current_group = text.mid(1, text.size() - 2);
            continue;
        }
        const int equals = text.indexOf(QLatin1Char('='));
        if (current_group != group || equals < 0 || text.left(equals).trimmed() != mime_type)
            continue;
        for (const QString &id : text.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            ids << id.trimmed();
    }
    return ids;
}

// A desktop file ID names applications/foo/bar.desktop as foo-bar.desktop.
QString findInFolder(const QString &folder, const QString &id)
{
    const QString direct = folder + QLatin1Char('/') + id;
    if (QFileInfo(direct).isFile())
        return direct;
    const QDir base(folder);
    QDirIterator files(folder, { QStringLiteral("*.desktop") }, QDir::Files,
                       QDirIterator::Subdirectories | QDirIterator::FollowSymlinks);
    while (files.hasNext()) {
        const QString path = files.next();
        if (base.relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('-')) == id)
            return path;
    }
    return QString();
}

// The first folder that has the ID decides, as a user's own copy hides the
// system's.
QString findDesktopFile(const QString &id)
{
    for (const QString &folder :
         QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QString path = findInFolder(folder, id);
        if (!path.isEmpty())
            return path;
    }
    return QString();
}

} // namespace

SchemeHandler::SchemeHandler(const QString &scheme)
{
    const QString mime_type = QStringLiteral("x-scheme-handler/") + scheme;
    const QStringList lists = listFiles();
    for (const char *group : Groups) {
        for (const QString &list : lists) {
            for (const QString &id : associations(list, QLatin1String(group), mime_type)) {
                if (take(id))
                    return;
            }
        }
    }
}

std::string SchemeHandler::command(const std::string &url) const
{
    return ExecLine::opening(m_exec, url);
}

QStringList SchemeHandler::listFiles()
{
    QStringList folders = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    folders << QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    const QStringList desktops = currentDesktops();
    QStringList files;
    for (const QString &folder : qAsConst(folders)) {
        for (const QString &desktop : desktops)
            files << folder + QLatin1Char('/') + desktop + QStringLiteral("-mimeapps.list");
        files << folder + QStringLiteral("/mimeapps.list");
    }
    return files;
}

// An application that is not installed, hidden or has no command is passed
// over for the next one named.
bool SchemeHandler::take(const QString &desktop_file_id)
{
    const QString path = findDesktopFile(desktop_file_id);
    if (path.isEmpty())
        return false;
    const OutsideFile file(path, DesktopEntryGroup::MaxFileSize);
    if (!file.isRead())
        return false;
    const DesktopEntryGroup keys(file.bytes());
    if (keys.value("Hidden") == "true" || keys.value("Exec").empty())
        return false;
    m_desktop_file = path;
    m_exec = keys.value("Exec");
    return true;
}
