#ifndef CATALOGUE_H
#define CATALOGUE_H

#include "catalogue/applicationlist.h"
#include "catalogue/cataloguewatcher.h"
#include "catalogue/desktopfilecache.h"
#include "common/managedpointer.h"
#include "platform/vcardcontactstore.h"

#include <QObject>

// Everything the user can launch, kept up to date: it follows the files it
// is made of and, once a burst of changes is over, rebuilds itself from the
// files that changed. It is never rebuilt while held, so that whoever shows
// it keeps seeing the entries the user is looking at.
class Catalogue : public QObject
{
    Q_OBJECT

public:
    explicit Catalogue(QObject *parent = nullptr);

    // As last built; the same until rebuilt() is emitted.
    const ApplicationList &entries() const { return *m_list.get(); }
    // A rebuild that comes due while held waits until the hold is let go.
    void hold(bool held) { m_held = held; }

signals:
    void rebuilt();

private slots:
    void rebuild_at_rest();

private:
    DesktopFileCache m_desktop_files;
    VCardContactStore m_contacts;
    ManagedPointer<ApplicationList> m_list;
    CatalogueWatcher m_watcher;
    bool m_held = false;
};

#endif // CATALOGUE_H
