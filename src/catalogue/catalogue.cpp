#include "catalogue/catalogue.h"

#include "common/diagnostics.h"

Catalogue::Catalogue(QObject *parent)
    : QObject(parent), m_list(new ApplicationList(m_desktop_files, m_contacts))
{
    m_watcher.watch(ApplicationList::sourceFolders(m_contacts));
    connect(&m_watcher, &CatalogueWatcher::changed, this, &Catalogue::rebuild_at_rest);
}

void Catalogue::rebuild_at_rest()
{
    if (m_held) {
        m_watcher.postpone();
        return;
    }
    TRACE_FUNC;
    *m_list.get() = ApplicationList(m_desktop_files, m_contacts);
    m_watcher.watch(ApplicationList::sourceFolders(m_contacts));
    emit rebuilt();
}
