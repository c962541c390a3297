#ifndef CATALOGUEBUILDER_H
#define CATALOGUEBUILDER_H

#include "catalogue/desktopfilecache.h"
#include "platform/schemehandler.h"
#include "platform/vcardcontactstore.h"

#include <QStringList>

#include <memory>

class ApplicationList;
class EvolutionContactStore;

// Reads what the catalogue is made of, again only the files that changed
// since the last build. It keeps what it read between builds, so one
// builder must serve one thread at a time.
class CatalogueBuilder
{
public:
    struct Built
    {
        std::shared_ptr<const ApplicationList> entries;
        // The application that opens tel: addresses, from the same files.
        SchemeHandler tel_handler;
        // The trees the entries come from, and every folder in them.
        QStringList trees;
        QStringList folders;
        // The folders of the mimeapps.list files outside those trees.
        QStringList list_folders;
    };

    // The desktop's contact store, if one is given, must outlive the builder.
    explicit CatalogueBuilder(const EvolutionContactStore *desktop_contacts = nullptr);

    Built build();

private:
    DesktopFileCache m_desktop_files;
    VCardContactStore m_contacts;
    const EvolutionContactStore *m_desktop_contacts = nullptr;
};

#endif // CATALOGUEBUILDER_H
