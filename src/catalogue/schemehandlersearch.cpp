#include "catalogue/schemehandlersearch.h"

#include "catalogue/desktopfilecache.h"
#include "catalogue/desktopfilesearch.h"
#include "common/commandline.h"
#include "common/desktopentry/desktopentrygroup.h"
#include "common/desktopentry/execline.h"
#include "common/desktopentry/mimeapps.h"

#include <QFile>
#include <QHash>

namespace {

struct Handler
{
    std::string path;
    const DesktopEntryGroup *keys = nullptr;
};

bool declares(const DesktopEntryGroup &keys, const QString &mime_type)
{
    const QString types = QString::fromStdString(keys.value("MimeType"));
    return types.split(QLatin1Char(';')).contains(mime_type);
}

// A handler with no program of its own to start would leave its place in the
// command to the address itself.
bool isInstalled(const DesktopEntryGroup &keys)
{
    const std::string program =
            CommandLine::program(ExecLine::withoutFieldCodes(keys.value("Exec")));
    return !keys.reasonNotInstalled() && DesktopEntryGroup::isInstalledProgram(program);
}

} // namespace

SchemeHandlerSearch::SchemeHandlerSearch(const QString &scheme, const QStringList &folders)
    : m_mime_type(QStringLiteral("x-scheme-handler/") + scheme), m_folders(folders)
{
}

// Every file is known by its desktop file ID, so an ID from a list names a
// file found below an applications folder, or nothing.
SchemeHandler SchemeHandlerSearch::find(DesktopFileCache &desktop_files) const
{
    QHash<QString, Handler> by_id;
    QStringList declaring;
    for (const DesktopFileSearch::File &file : DesktopFileSearch(m_folders).files()) {
        std::string failure;
        const DesktopEntryGroup *keys = desktop_files.keys(file.path, &failure);
        if (!keys)
            continue;
        by_id.insert(file.id, { file.path, keys });
        if (declares(*keys, m_mime_type))
            declaring += file.id;
    }
    const MimeApps lists(SchemeHandler::listFiles(), m_mime_type);
    for (const QString &id : lists.candidates(declaring)) {
        const Handler handler = by_id.value(id);
        if (handler.keys && isInstalled(*handler.keys))
            return SchemeHandler(QFile::decodeName(QByteArray::fromStdString(handler.path)),
                                 handler.keys->value("Exec"));
    }
    return SchemeHandler();
}
