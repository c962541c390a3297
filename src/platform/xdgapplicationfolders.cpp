/*
 * Decides at construction whether desktop files are looked for in one folder or in the list built
 * from the XDG variables, and keeps that answer in m_phone and m_folders. The static methods read
 * the environment afresh at each call, so a variable changed later shows there but not in an
 * object already made.
 */
#include "platform/xdgapplicationfolders.h"

#include <QDir>
#include <QFileInfo>

namespace {

const char *const PhoneFolder = "/usr/share/applications/hildon";

// Relative paths are invalid by the rules and are left out; a variable that
// is unset, empty or holds no valid path takes its default.
QStringList absoluteFolders(const QStringList &paths, const QStringList &fallback)
{
    QStringList folders;
    for (const QString &path : paths) {
        if (QDir::isAbsolutePath(path))
            folders += QDir::cleanPath(path);
    }
    return folders.isEmpty() ? fallback : folders;
}

} // namespace

XdgApplicationFolders::XdgApplicationFolders()
{
    const QString phone = phoneFolder();
    // An override counts even when its folder does not exist; only the built-in path has to be
    // there.
    m_phone = !qEnvironmentVariableIsEmpty("ZINTARO_APPLICATIONS_DIR") || QFileInfo(phone).isDir();
    m_folders = m_phone ? QStringList { phone } : xdgFolders();
}

QString XdgApplicationFolders::phoneFolder()
{
    const QString folder = qEnvironmentVariable("ZINTARO_APPLICATIONS_DIR");
    return folder.isEmpty() ? QString::fromLatin1(PhoneFolder) : folder;
}

QStringList XdgApplicationFolders::currentDesktops()
{
    return qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

QStringList XdgApplicationFolders::xdgFolders()
{
    QStringList data = absoluteFolders({ qEnvironmentVariable("XDG_DATA_HOME") },
                                       { QDir::homePath() + QStringLiteral("/.local/share") });
    data += absoluteFolders(qEnvironmentVariable("XDG_DATA_DIRS").split(QLatin1Char(':')),
                            { QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share") });
    QStringList folders;
    for (const QString &folder : qAsConst(data)) {
        const QString applications = folder + QStringLiteral("/applications");
        // cleanPath has made /usr/share/ and /usr/share alike, and the first mention keeps its
        // place, so precedence holds.
        if (!folders.contains(applications))
            folders += applications;
    }
    return folders;
}
