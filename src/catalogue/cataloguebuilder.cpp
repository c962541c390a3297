#include "catalogue/cataloguebuilder.h"

#include "catalogue/applicationlist.h"
#include "catalogue/cataloguewatcher.h"

CatalogueBuilder::Built CatalogueBuilder::build()
{
    Built built;
    built.entries = std::make_shared<const ApplicationList>(m_desktop_files, m_contacts);
    built.trees = ApplicationList::sourceFolders(m_contacts);
    built.folders = CatalogueWatcher::foldersIn(built.trees);
    return built;
}
