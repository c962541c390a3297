#ifndef CATALOGUEBUILDER_H
#define CATALOGUEBUILDER_H

#include "catalogue/desktopfilecache.h"
#include "platform/vcardcontactstore.h"

#include <QStringList>

#include <memory>

class ApplicationList;

// Reads what the catalogue is made of, again only the files that changed
// since the last build. It keeps what it read between builds, so one
// builder must serve one thread at a time.
class CatalogueBuilder
{
public:
    struct Built
    {
        std::shared_ptr<const ApplicationList> entries;
        // The trees the entries come from, and every folder in them.
        QStringList trees;
        QStringList folders;
    };

    Built build();

private:
    DesktopFileCache m_desktop_files;
    VCardContactStore m_contacts;
};

#endif // CATALOGUEBUILDER_H
