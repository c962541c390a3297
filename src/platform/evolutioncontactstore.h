#ifndef EVOLUTIONCONTACTSTORE_H
#define EVOLUTIONCONTACTSTORE_H

#include "platform/contactcard.h"

#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QHash>
#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QDBusMessage;

// The contacts of the desktop's contact store on Phosh and GNOME,
// evolution-data-server, through its session-bus interfaces: the registry of
// data sources (Sources5) lists the address books, the address book factory
// (AddressBook10) opens each enabled one, and a view of each sends its cards,
// as vCard text, and then every card added, changed or removed. The cards are
// kept as the store sent them and read by QtVersit, as the vCard folder's
// are, only when asked for, on the asking thread.
//
// Nothing waits for the store: every call is answered later, or not at all.
// A store that is absent, slow, gone or answering errors leaves no contacts
// of its own and a trace of why, by the error's name, never its message. A
// store that leaves the bus takes its contacts with it; once its name has an
// owner again, the address books are opened anew. The store's own names are
// started by the bus at the first call, as every client of the store does.
class EvolutionContactStore : public QObject
{
    Q_OBJECT

public:
    explicit EvolutionContactStore(const QDBusConnection &bus = QDBusConnection::sessionBus(),
                                   QObject *parent = nullptr);
    ~EvolutionContactStore() override;

    // The contacts of every enabled address book as last heard, book by book
    // in the order of their UIDs, each book's in the order of its cards'
    // UIDs. Any thread may ask: only the cards that changed since the last
    // asking are read again.
    QList<ContactCard> contacts() const;
    // The address books whose cards came, or are coming.
    int addressBookCount() const;

signals:
    // Cards came, changed or went, or an address book did.
    void changed();

private slots:
    void storeOwnerChanged(const QString &service, const QString &old_owner,
                           const QString &new_owner);
    void sourcesChanged();
    void cardsAdded(const QStringList &cards_and_uids, const QDBusMessage &signal);
    void cardsRemoved(const QStringList &uids, const QDBusMessage &signal);
    void viewComplete(const QString &error_name, const QString &error_message,
                      const QDBusMessage &signal);

private:
    struct Book
    {
        QString owner;
        QString path;
        QString view;
    };
    struct Read
    {
        QString vcard;
        QList<ContactCard> contacts;
    };
    using Answered = std::function<void(const QDBusMessage &)>;

    void listSources();
    void takeSources(const QDBusMessage &reply);
    void openBook(const QString &uid);
    void openView(const QString &uid, const QString &owner, const QString &path);
    void startView(const QString &uid, const QDBusMessage &created);
    void closeBook(const QString &uid);
    void release(const Book &book);
    void forgetBooks(const char *why);
    void followView(const Book &book, bool on);
    bool isCurrent(const QString &uid, quint64 generation) const;
    QString bookOfView(const QDBusMessage &signal) const;
    void setCards(const QString &uid, const std::function<void(QMap<QString, QString> &)> &change);
    // The tag is traced, with the error's name, should the call fail; the
    // answer is given either way.
    void call(const QDBusMessage &request, const char *tag, int timeout_ms,
              const Answered &answered);
    // Answered only while the book is still wanted, and only on success.
    void callForBook(const QString &uid, const QDBusMessage &request, const Answered &answered);

    QDBusConnection m_bus;
    QDBusServiceWatcher m_store_watcher;
    // Sources change in bursts (an account added brings several).
    QTimer m_relist;
    // The registry's connection, once it answered, until it goes.
    QString m_sources_owner;
    // By source UID, on the thread the store was made on.
    QMap<QString, Book> m_books;
    // Counts the times every book was let go: an answer to a call made
    // before belongs to none of the books there are now.
    quint64 m_generation = 0;
    mutable QMutex m_mutex;
    // Guarded: by source UID, each book's vCard text by card UID.
    QMap<QString, QMap<QString, QString>> m_cards;
    // What the cards read as, by book and card UID, kept for one asking
    // at a time.
    mutable QMutex m_reading;
    mutable QHash<QString, Read> m_read;
};

#endif // EVOLUTIONCONTACTSTORE_H
