#ifndef CATALOGUE_H
#define CATALOGUE_H

#include "catalogue/cataloguewatcher.h"
#include "platform/schemehandler.h"

#include <QObject>
#include <QThread>

#include <memory>

class ApplicationList;
class CatalogueBuilder;
class EvolutionContactStore;

// Everything the user can launch, kept up to date: it follows the files it
// is made of and, once a burst of changes is over, rebuilds itself from the
// files that changed. Every build runs on a thread of its own, so that a
// large catalogue never holds up the launcher; only a finished build is ever
// handed out. It is not rebuilt while held, so that whoever shows it keeps
// seeing the entries the user is looking at. The desktop's contact store,
// where one is given, is followed as the files are: its changes are built in
// once they have come to rest.
class Catalogue : public QObject
{
    Q_OBJECT

public:
    // The contact store, if any, must outlive the catalogue.
    explicit Catalogue(EvolutionContactStore *desktop_contacts = nullptr,
                       QObject *parent = nullptr);
    ~Catalogue() override;

    // As last built: null until the first build ends, then the same until
    // rebuilt() is emitted.
    std::shared_ptr<const ApplicationList> entries() const { return m_entries; }
    // The application for tel: addresses, as the last build found it.
    SchemeHandler telHandler() const { return m_tel_handler; }
    // A rebuild that comes due while held waits until the hold is let go.
    void hold(bool held) { m_held = held; }

signals:
    // The first build ended, or a rebuild changed the entries.
    void rebuilt();

private slots:
    void rebuild_at_rest();

private:
    void build();

    std::unique_ptr<CatalogueBuilder> m_builder;
    QThread m_thread;
    // Lives on the thread: what runs there is sent to it.
    QObject *m_builder_context = nullptr;
    CatalogueWatcher m_watcher;
    std::shared_ptr<const ApplicationList> m_entries;
    SchemeHandler m_tel_handler;
    bool m_held = false;
    bool m_building = false;
    bool m_build_again = false;
};

#endif // CATALOGUE_H
