#include "catalogue/catalogue.h"

#include "catalogue/applicationlist.h"
#include "catalogue/cataloguebuilder.h"
#include "common/diagnostics.h"
#include "platform/evolutioncontactstore.h"

#include <malloc.h>
#include <sys/resource.h>

namespace {

// Under Linux's usual scheduling Qt's thread priorities change nothing, and
// a build competes for the processor with the event loop as an equal. The
// lowest niceness still lets a build go on while the processor is busy; the
// threads the reading starts inherit it.
void yieldToTheEventLoop()
{
    setpriority(PRIO_PROCESS, 0, 19);
}

} // namespace

Catalogue::Catalogue(EvolutionContactStore *desktop_contacts, QObject *parent)
    : QObject(parent), m_builder(std::make_unique<CatalogueBuilder>(desktop_contacts))
{
    m_builder_context = new QObject;
    m_builder_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_builder_context, &QObject::deleteLater);
    // A shake, a key or a tap must never wait for the files to be read.
    m_thread.start(QThread::LowPriority);
    QMetaObject::invokeMethod(m_builder_context, &yieldToTheEventLoop);
    connect(&m_watcher, &CatalogueWatcher::changed, this, &Catalogue::rebuild_at_rest);
    if (desktop_contacts)
        connect(desktop_contacts, &EvolutionContactStore::changed, &m_watcher,
                &CatalogueWatcher::noteChange);
    build();
}

// A build under way is let finish: nothing is left half-read.
Catalogue::~Catalogue()
{
    m_thread.quit();
    m_thread.wait();
}

void Catalogue::rebuild_at_rest()
{
    if (m_held) {
        m_watcher.postpone();
        return;
    }
    TRACE_FUNC;
    build();
}

// One build at a time; changes that come during a build are read by one
// more build after it. A build that read the same entries again changes
// nothing for whoever shows them.
void Catalogue::build()
{
    if (m_building) {
        m_build_again = true;
        return;
    }
    m_building = true;
    QMetaObject::invokeMethod(m_builder_context, [this] {
        const CatalogueBuilder::Built built = m_builder->build();
        // What the build read and let go stays with the resident launcher,
        // in this thread's part of the heap, until it is given back.
        malloc_trim(0);
        QMetaObject::invokeMethod(this, [this, built] {
            m_building = false;
            m_watcher.watch(built.trees, built.folders, built.list_folders);
            m_tel_handler = built.tel_handler;
            const bool same = m_entries && *m_entries == *built.entries;
            if (!same) {
                m_entries = built.entries;
                emit rebuilt();
            }
            if (m_build_again) {
                m_build_again = false;
                build();
            }
        });
    });
}
