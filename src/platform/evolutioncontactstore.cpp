/*
 * Mirrors the vCard texts of contacts with phone numbers from the enabled address books, as the
 * store's views send them over the session bus, and parses them when contacts() is called.
 * listSources() leads through takeSources() to openBook(), openView() and startView(), each step
 * running from the answer to the one before; from then on the view's signals update m_cards
 * through setCards(). m_books holds the state of each opening and has no lock, so it belongs to
 * the object's own thread. m_cards is guarded by m_mutex and the parsed cards in m_read by
 * m_reading, which lets contacts() run in another thread.
 */
#include "platform/evolutioncontactstore.h"

#include "common/desktopentry/keyfile.h"
#include "common/diagnostics.h"
#include "platform/managedobjects.h"
#include "platform/vcardtext.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QMutexLocker>
#include <QSet>
#include <QVariantMap>

namespace {

const QString Sources = QStringLiteral("org.gnome.evolution.dataserver.Sources5");
const QString SourceManagerPath = QStringLiteral("/org/gnome/evolution/dataserver/SourceManager");
const QString SourceInterface = QStringLiteral("org.gnome.evolution.dataserver.Source");
const QString Factory = QStringLiteral("org.gnome.evolution.dataserver.AddressBook10");
const QString FactoryPath = QStringLiteral("/org/gnome/evolution/dataserver/AddressBookFactory");
const QString FactoryInterface =
        QStringLiteral("org.gnome.evolution.dataserver.AddressBookFactory");
const QString BookInterface = QStringLiteral("org.gnome.evolution.dataserver.AddressBook");
const QString ViewInterface = QStringLiteral("org.gnome.evolution.dataserver.AddressBookView");
const QString ObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString Properties = QStringLiteral("org.freedesktop.DBus.Properties");

// Contacts without a number are of no use to a launcher: the store leaves
// them out, and sends the removal of a contact whose last number went.
const QString WithNumbers = QStringLiteral("(exists \"phone\")");
// What the launcher reads of a card; a store may send less than the whole
// card, which keeps photos off the bus.
const QStringList FieldsOfInterest = { QStringLiteral("full_name"), QStringLiteral("given_name"),
                                       QStringLiteral("family_name"), QStringLiteral("email"),
                                       QStringLiteral("phone") };

// A store starting up on a busy phone takes its time; the launcher does
// not wait for it meanwhile.
constexpr int ListTimeoutMs = 60000;
// Applies to each call of an opening by itself: OpenAddressBook, Open, GetView and Start follow
// one another, so a slow book may take up to four times this long.
constexpr int BookTimeoutMs = 30000;
// Gathers a burst of changes into one listing, since starting the timer again puts it off: signals
// at 0, 50 and 120 ms lead to a single listing at 320 ms.
constexpr int RelistMs = 200;

const QString DataSource = QStringLiteral("Data Source");

// Each data source by UID: its description, a key file.
QMap<QString, KeyFile> sourcesOf(const QDBusMessage &reply)
{
    QMap<QString, KeyFile> sources;
    for (const ManagedObjects::Object &object : ManagedObjects::read(reply)) {
        // An object without the source interface yields an empty map here, hence an empty UID, and
        // is skipped.
        const QVariantMap source = object.interfaces.value(SourceInterface);
        const QString uid = source.value(QStringLiteral("UID")).toString();
        if (!uid.isEmpty())
            sources.insert(uid,
                           KeyFile(source.value(QStringLiteral("Data")).toString().toStdString()));
    }
    return sources;
}

// As the store itself decides: a source is enabled when it and every parent
// it lists are, a parent it does not list counting as enabled.
bool isEnabled(const QString &uid, const QMap<QString, KeyFile> &sources)
{
    // Guards against parents that form a circle: with A under B and B under A, the walk checks
    // each once, meets A again and ends with the source enabled.
    QSet<QString> seen;
    for (QString current = uid; !current.isEmpty() && !seen.contains(current);) {
        seen.insert(current);
        const auto source = sources.find(current);
        if (source == sources.end())
            return true;
        // Just these two spellings disable a source; any other text counts as enabled.
        const QString enabled = source->value(DataSource, QStringLiteral("Enabled"));
        if (enabled == QLatin1String("false") || enabled == QLatin1String("0"))
            return false;
        current = source->value(DataSource, QStringLiteral("Parent"));
    }
    return true;
}

QStringList enabledAddressBooks(const QMap<QString, KeyFile> &sources)
{
    QStringList books;
    for (auto source = sources.cbegin(); source != sources.cend(); ++source) {
        // The registry lists sources of other kinds too; the group in the description tells an
        // address book from them. The UIDs come out in the map's order, each once.
        if (source->hasGroup(QStringLiteral("Address Book")) && isEnabled(source.key(), sources))
            books += source.key();
    }
    return books;
}

QString readKey(const QString &book, const QString &card)
{
    // A card's UID need not be unique across books, so the book is part of the key. The separator
    // keeps pairs apart that would otherwise run together: "a" with "bc" and "ab" with "c" would
    // both give "abc".
    return book + QLatin1Char('\n') + card;
}

void trace(const char *tag, const QString &why)
{
    TRACE(tag);
    TRACE(why.toStdString());
}

} // namespace

EvolutionContactStore::EvolutionContactStore(const QDBusConnection &bus, QObject *parent)
    : QObject(parent), m_bus(bus)
{
    TRACE_FUNC;
    m_relist.setSingleShot(true);
    m_relist.setInterval(RelistMs);
    connect(&m_relist, &QTimer::timeout, this, &EvolutionContactStore::listSources);
    // Without a bus nothing is watched or asked for, and contacts() stays empty.
    if (!m_bus.isConnected()) {
        trace("ECS-1", QStringLiteral("no session bus"));
        return;
    }
    m_store_watcher.setConnection(m_bus);
    m_store_watcher.setWatchMode(QDBusServiceWatcher::WatchForOwnerChange);
    m_store_watcher.setWatchedServices({ Sources, Factory });
    connect(&m_store_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            &EvolutionContactStore::storeOwnerChanged);
    // The slot takes none of the signals' arguments: whatever came or went, the sources are listed
    // anew and compared with the open books.
    for (const QString &signal :
         { QStringLiteral("InterfacesAdded"), QStringLiteral("InterfacesRemoved") })
        m_bus.connect(Sources, SourceManagerPath, ObjectManager, signal, this,
                      SLOT(sourcesChanged()));
    // A source enabled or disabled changes its description.
    m_bus.connect(Sources, QString(), Properties, QStringLiteral("PropertiesChanged"), this,
                  SLOT(sourcesChanged()));
    // Comes after the connections, so that a change of owner during the first listing is not
    // missed.
    listSources();
}

// The store keeps what a client opened until the client's connection
// closes: one let go of while the connection stays is closed by hand.
EvolutionContactStore::~EvolutionContactStore()
{
    for (const Book &book : qAsConst(m_books))
        release(book);
}

QList<ContactCard> EvolutionContactStore::contacts() const
{
    // Held to the end, so that two readers neither parse the same cards twice nor swap m_read
    // under each other. It is taken before m_mutex; code that needs both must keep that order.
    const QMutexLocker reading(&m_reading);
    QMap<QString, QMap<QString, QString>> cards;
    {
        // Held for the copy alone, which shares its data with m_cards until one of them changes.
        // Parsing then works on the snapshot, and arriving signals need not wait for it.
        const QMutexLocker lock(&m_mutex);
        cards = m_cards;
    }
    QHash<QString, Read> kept;
    QStringList unread;
    QVector<QByteArray> texts;
    for (auto book = cards.cbegin(); book != cards.cend(); ++book) {
        for (auto card = book->cbegin(); card != book->cend(); ++card) {
            const QString key = readKey(book.key(), card.key());
            const auto found = m_read.constFind(key);
            // The text itself decides whether an earlier result still holds: with 300 cards of
            // which one changed, 299 results are carried over and one card is parsed.
            if (found != m_read.constEnd() && found->vcard == card.value()) {
                kept.insert(key, *found);
                continue;
            }
            // Enters the text with no contacts yet; the loop over the reads fills them in. unread
            // and texts grow together, so the result at index i belongs to the key at index i.
            kept.insert(key, { card.value(), {} });
            unread += key;
            texts += card.value().toUtf8();
        }
    }
    const QVector<VCardText::Read> reads = VCardText::read(texts);
    int unreadable = 0;
    for (int i = 0; i < reads.size(); ++i) {
        kept[unread.at(i)].contacts = reads.at(i).contacts;
        unreadable += reads.at(i).problem == VCardText::Problem::None ? 0 : 1;
    }
    if (unreadable > 0)
        trace("ECS-5", QStringLiteral("cards not read whole: %1").arg(unreadable));
    // Results for cards that are gone were not carried into kept and are dropped here, so m_read
    // never outgrows the snapshot.
    m_read.swap(kept);
    // Walks the snapshot rather than the hash, which gives a stable order: by book UID, then by
    // card UID. One card may add several contacts or none.
    QList<ContactCard> contacts;
    for (auto book = cards.cbegin(); book != cards.cend(); ++book) {
        for (auto card = book->cbegin(); card != book->cend(); ++card)
            contacts += m_read.value(readKey(book.key(), card.key())).contacts;
    }
    return contacts;
}

int EvolutionContactStore::addressBookCount() const
{
    const QMutexLocker lock(&m_mutex);
    // An entry exists from the moment a book's view is made: a book without cards counts, one
    // still being opened does not.
    return m_cards.size();
}

// Only a name that gains an owner is called again: the launcher never
// starts a store that was stopped on purpose.
void EvolutionContactStore::storeOwnerChanged(const QString &service, const QString &old_owner,
                                              const QString &new_owner)
{
    // Both owners are set when the name passes straight from one connection to another; the old
    // books are then forgotten first and listed anew afterwards.
    if (!old_owner.isEmpty()) {
        if (service == Sources) {
            m_sources_owner.clear();
            // A listing still waiting would call the name that just left, and the bus could start
            // the service again for it.
            m_relist.stop();
        }
        forgetBooks("the contact store left the session bus");
    }
    if (!new_owner.isEmpty())
        m_relist.start();
}

// A registry on its way out says its sources went: it is not asked again.
void EvolutionContactStore::sourcesChanged()
{
    // The owner is empty until a listing has been answered and again once the registry has left.
    if (!m_sources_owner.isEmpty())
        m_relist.start();
}

void EvolutionContactStore::listSources()
{
    call(ManagedObjects::request(Sources, SourceManagerPath), "ECS-1", ListTimeoutMs,
         [this](const QDBusMessage &reply) {
             // After an error the open books and their cards stay as they were; call() has traced
             // it already.
             if (reply.type() != QDBusMessage::ErrorMessage)
                 takeSources(reply);
         });
}

void EvolutionContactStore::takeSources(const QDBusMessage &reply)
{
    m_sources_owner = reply.service();
    const QStringList books = enabledAddressBooks(sourcesOf(reply));
    if (books.size() != m_books.size())
        trace("ECS-4", QStringLiteral("address books: %1").arg(books.size()));
    // keys() returns a copy, so closeBook() may take entries out of m_books during the loop. With
    // A and B open and B and C enabled, A is closed, C is opened, and B keeps its view and cards.
    for (const QString &uid : m_books.keys()) {
        if (!books.contains(uid))
            closeBook(uid);
    }
    for (const QString &uid : books) {
        if (!m_books.contains(uid))
            openBook(uid);
    }
}

// The factory names the object of the address book, and the connection that
// serves it; each step goes on only while the book is still wanted.
void EvolutionContactStore::openBook(const QString &uid)
{
    // The empty entry marks the book as wanted before any answer: isCurrent() looks for it, and a
    // listing that arrives meanwhile does not open the book a second time.
    m_books.insert(uid, Book());
    QDBusMessage open = QDBusMessage::createMethodCall(Factory, FactoryPath, FactoryInterface,
                                                       QStringLiteral("OpenAddressBook"));
    open << uid;
    callForBook(uid, open, [this, uid](const QDBusMessage &opened) {
        if (opened.signature() != QLatin1String("ss"))
            return trace("ECS-3", QStringLiteral("the address book factory gave no book"));
        const QString path = opened.arguments().at(0).toString();
        const QString service = opened.arguments().at(1).toString();
        callForBook(uid,
                    QDBusMessage::createMethodCall(service, path, BookInterface,
                                                   QStringLiteral("Open")),
                    [this, uid, path](const QDBusMessage &ready) {
                        // The answer's sender is the unique name of the connection that serves the
                        // book. Signals carry that name as well, so bookOfView() can compare the
                        // two; a well-known name would never match.
                        openView(uid, ready.service(), path);
                    });
    });
}

void EvolutionContactStore::openView(const QString &uid, const QString &owner, const QString &path)
{
    // The entry exists, as callForBook() checked it just before; called from elsewhere, the
    // brackets would add a book nobody asked for. release() relies on the owner and path stored
    // here.
    Book &book = m_books[uid];
    book.owner = owner;
    book.path = path;
    QDBusMessage view =
            QDBusMessage::createMethodCall(owner, path, BookInterface, QStringLiteral("GetView"));
    view << WithNumbers;
    callForBook(uid, view, [this, uid](const QDBusMessage &created) { startView(uid, created); });
}

// The view's signals are followed before it starts, so that no card sent
// at the start is missed.
void EvolutionContactStore::startView(const QString &uid, const QDBusMessage &created)
{
    Book &book = m_books[uid];
    if (created.signature() != QLatin1String("o"))
        return trace("ECS-3", QStringLiteral("the address book gave no view"));
    book.view = created.arguments().constFirst().value<QDBusObjectPath>().path();
    {
        const QMutexLocker lock(&m_mutex);
        // Creates the book's empty entry, without which setCards() would discard the first cards.
        m_cards[uid];
    }
    // Needs the view's path stored in the book, as followView() does nothing without it.
    followView(book, true);
    QDBusMessage fields = QDBusMessage::createMethodCall(book.owner, book.view, ViewInterface,
                                                         QStringLiteral("SetFieldsOfInterest"));
    fields << FieldsOfInterest;
    // No answer is awaited: the bus keeps the order of messages between two connections, so the
    // fields are set before Start arrives.
    m_bus.send(fields);
    call(QDBusMessage::createMethodCall(book.owner, book.view, ViewInterface,
                                        QStringLiteral("Start")),
         "ECS-3", BookTimeoutMs, [](const QDBusMessage &) {});
}

void EvolutionContactStore::closeBook(const QString &uid)
{
    // Taken out of m_books first, so that a signal still on its way finds no book and an answer
    // still awaited is dropped.
    release(m_books.take(uid));
    bool had_cards = false;
    {
        const QMutexLocker lock(&m_mutex);
        had_cards = !m_cards.take(uid).isEmpty();
    }
    if (had_cards)
        emit changed();
}

void EvolutionContactStore::release(const Book &book)
{
    // Undoes the opening in reverse: signals, view, book. Whatever the opening had not reached is
    // still empty and is skipped, so a book without a path sends nothing.
    followView(book, false);
    if (!book.view.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(book.owner, book.view, ViewInterface,
                                                  QStringLiteral("Dispose")));
    if (!book.path.isEmpty() && !book.owner.isEmpty())
        m_bus.send(QDBusMessage::createMethodCall(book.owner, book.path, BookInterface,
                                                  QStringLiteral("Close")));
}

// What the books' connections served is gone with them.
void EvolutionContactStore::forgetBooks(const char *why)
{
    if (!m_books.isEmpty())
        trace("ECS-2", QString::fromLatin1(why));
    // Makes answers to earlier calls stale, even where the same UID is opened again before they
    // arrive: one asked for at generation 3 is dropped once the count is 4.
    ++m_generation;
    for (const Book &book : qAsConst(m_books))
        followView(book, false);
    m_books.clear();
    bool had_cards = false;
    {
        const QMutexLocker lock(&m_mutex);
        // Noted before clearing, so that listeners hear of the loss once for all books together,
        // and not at all if no card was held.
        for (const QMap<QString, QString> &cards : qAsConst(m_cards))
            had_cards = had_cards || !cards.isEmpty();
        m_cards.clear();
    }
    if (had_cards)
        emit changed();
}

// Signals are taken from the connection that made the view, as a store
// restarted under the same name is another store.
void EvolutionContactStore::followView(const Book &book, bool on)
{
    if (book.view.isEmpty())
        return;
    const auto follow = [this, &book, on](const char *signal, const char *slot) {
        if (on)
            m_bus.connect(book.owner, book.view, ViewInterface, QString::fromLatin1(signal), this,
                          slot);
        else
            m_bus.disconnect(book.owner, book.view, ViewInterface, QString::fromLatin1(signal),
                             this, slot);
    };
    follow("ObjectsAdded", SLOT(cardsAdded(QStringList, QDBusMessage)));
    // A changed card needs no slot of its own, since inserting under a known UID replaces the old
    // text.
    follow("ObjectsModified", SLOT(cardsAdded(QStringList, QDBusMessage)));
    follow("ObjectsRemoved", SLOT(cardsRemoved(QStringList, QDBusMessage)));
    follow("Complete", SLOT(viewComplete(QString, QString, QDBusMessage)));
}

// Added and changed cards come as pairs: the vCard text, then its UID.
void EvolutionContactStore::cardsAdded(const QStringList &cards_and_uids,
                                       const QDBusMessage &signal)
{
    const QString book = bookOfView(signal);
    if (book.isEmpty())
        return;
    setCards(book, [&cards_and_uids](QMap<QString, QString> &cards) {
        // With the list "x", "1", "y", "2", card 1 gets text x and card 2 gets text y. A last text
        // without a UID is ignored.
        for (int i = 0; i + 1 < cards_and_uids.size(); i += 2)
            cards.insert(cards_and_uids.at(i + 1), cards_and_uids.at(i));
    });
}

void EvolutionContactStore::cardsRemoved(const QStringList &uids, const QDBusMessage &signal)
{
    const QString book = bookOfView(signal);
    if (book.isEmpty())
        return;
    setCards(book, [&uids](QMap<QString, QString> &cards) {
        for (const QString &uid : uids)
            cards.remove(uid);
    });
}

void EvolutionContactStore::viewComplete(const QString &error_name, const QString &error_message,
                                         const QDBusMessage &signal)
{
    Q_UNUSED(error_message)
    if (!error_name.isEmpty() && !bookOfView(signal).isEmpty())
        trace("ECS-3", error_name);
}

bool EvolutionContactStore::isCurrent(const QString &uid, quint64 generation) const
{
    return generation == m_generation && m_books.contains(uid);
}

QString EvolutionContactStore::bookOfView(const QDBusMessage &signal) const
{
    for (auto book = m_books.cbegin(); book != m_books.cend(); ++book) {
        // Both must match, as two connections may use the same object path. Signals of a view that
        // was closed or forgotten match no book, and the slots ignore them.
        if (book->view == signal.path() && book->owner == signal.service())
            return book.key();
    }
    return QString();
}

void EvolutionContactStore::setCards(const QString &uid,
                                     const std::function<void(QMap<QString, QString> &)> &change)
{
    {
        const QMutexLocker lock(&m_mutex);
        const auto book = m_cards.find(uid);
        if (book == m_cards.end())
            return;
        // Runs with m_mutex held, so the change must not call anything that locks it again, such
        // as contacts().
        change(*book);
    }
    // Sent after the lock is released, as a directly connected slot may well call contacts(),
    // which takes the same mutex.
    emit changed();
}

// Every failure is traced by the error's name: the store's messages may
// quote what a card holds.
void EvolutionContactStore::call(const QDBusMessage &request, const char *tag, int timeout_ms,
                                 const Answered &answered)
{
    // The watcher is a child of the store, so an answer still awaited when the store is destroyed
    // reaches nobody.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(request, timeout_ms), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [tag, answered](QDBusPendingCallWatcher *finished) {
                finished->deleteLater();
                const QDBusMessage reply = finished->reply();
                if (reply.type() == QDBusMessage::ErrorMessage)
                    trace(tag, reply.errorName());
                // Called for errors too, so whoever passes a callback must look at the reply's
                // type before using its arguments. The tag is kept as a bare pointer until then
                // and has to be a literal or live as long.
                answered(reply);
            });
}

// A book that could not be opened is tried again at the next change of the
// sources.
void EvolutionContactStore::callForBook(const QString &uid, const QDBusMessage &request,
                                        const Answered &answered)
{
    const quint64 generation = m_generation;
    call(request, "ECS-3", BookTimeoutMs,
         [this, uid, generation, answered](const QDBusMessage &reply) {
             // Checked before the error, as a late failure from a former store must not remove the
             // book that was opened anew under the same UID.
             if (!isCurrent(uid, generation))
                 return;
             if (reply.type() == QDBusMessage::ErrorMessage)
                 m_books.remove(uid);
             else
                 answered(reply);
         });
}
