#include "catalogue/cataloguebuilder.h"

#include "catalogue/applicationlist.h"
#include "catalogue/cataloguewatcher.h"
#include "catalogue/schemehandlersearch.h"
#include "platform/evolutioncontactstore.h"
#include "platform/xdgapplicationfolders.h"

#include <QFileInfo>

CatalogueBuilder::CatalogueBuilder(const EvolutionContactStore *desktop_contacts)
    : m_desktop_contacts(desktop_contacts)
{
}

// The handler is looked for first: the files it reads count as used when
// the entries let go of the others. It is looked for in the desktop's
// folders also where the phone's folder gives the applications.
CatalogueBuilder::Built CatalogueBuilder::build()
{
    Built built;
    const QStringList handler_folders = XdgApplicationFolders::xdgFolders();
    built.tel_handler =
            SchemeHandlerSearch(QStringLiteral("tel"), handler_folders).find(m_desktop_files);
    built.entries = std::make_shared<const ApplicationList>(
            m_desktop_files, m_contacts,
            m_desktop_contacts ? m_desktop_contacts->contacts() : QList<ContactCard>());
    built.trees = ApplicationList::sourceFolders(m_contacts);
    for (const QString &folder : handler_folders) {
        if (!built.trees.contains(folder))
            built.trees += folder;
    }
    built.folders = CatalogueWatcher::foldersIn(built.trees);
    // Only the lists themselves matter there, not the folders below them.
    for (const QString &folder : SchemeHandler::configFolders()) {
        const QFileInfo info(folder);
        if (info.isDir())
            built.list_folders += info.absoluteFilePath();
    }
    return built;
}
