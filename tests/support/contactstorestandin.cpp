// Plays evolution-data-server badly on a private session bus, as a store in
// trouble would: its registry and its address book factory own their names
// and answer as the argument says.
//   errors   every call is answered with an error whose message quotes a
//            name and a number
//   hostile  one enabled address book (and a second whose parent is
//            disabled), a view that sends, with one good card, a dangling
//            card without its UID, text that is no card, a card with a line
//            of 2 MB, a card without a number, and ends with an error whose
//            message quotes a card; answers of the wrong shape to the rest

#include "managedobjectstypes.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>
#include <QDBusMetaType>
#include <QTimer>

namespace {

const QString Sources = QStringLiteral("org.gnome.evolution.dataserver.Sources5");
const QString Factory = QStringLiteral("org.gnome.evolution.dataserver.AddressBook10");
const QString ViewPath = QStringLiteral("/org/gnome/evolution/dataserver/AddressBookView/1");
const QString ViewInterface = QStringLiteral("org.gnome.evolution.dataserver.AddressBookView");
// Serves both modes: as the message of each error reply, and as the message that ends the view.
const QString Quoted = QStringLiteral("Tessa Tamm +358401234567 could not be read");

// Each property in lines must bring its own line break, or END:VCARD would run on into the last
// one. Nothing follows END:VCARD here.
QString card(const QString &lines)
{
    return QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\n") + lines + QStringLiteral("END:VCARD");
}

QVariantMap source(const QString &uid, const QString &data)
{
    return { { QStringLiteral("UID"), uid }, { QStringLiteral("Data"), data } };
}

// Object path to interface to properties, as GetManagedObjects returns them. The second source has
// no Enabled key of its own and names the third, which is disabled, as its parent; the fourth has
// an empty UID and data that does not parse.
ManagedObjects sources()
{
    const QString root = QStringLiteral("/org/gnome/evolution/dataserver/SourceManager/Source_");
    const QString interface = QStringLiteral("org.gnome.evolution.dataserver.Source");
    return {
        { QDBusObjectPath(root + QLatin1Char('1')),
          { { interface,
              source(QStringLiteral("good"),
                     QStringLiteral(
                             "[Data Source]\nEnabled=true\nParent=\n[Address Book]\n")) } } },
        { QDBusObjectPath(root + QLatin1Char('2')),
          { { interface,
              source(QStringLiteral("under-off"),
                     QStringLiteral("[Data Source]\nParent=off\n[Address Book]\n")) } } },
        { QDBusObjectPath(root + QLatin1Char('3')),
          { { interface,
              source(QStringLiteral("off"), QStringLiteral("[Data Source]\nEnabled=false\n")) } } },
        { QDBusObjectPath(root + QLatin1Char('4')),
          { { interface, source(QString(), QStringLiteral("[[[garbage")) } } },
    };
}

// Receives the calls to each path below "/", because main() registers it there with SubPath, so no
// object has to exist for the book or the view whose paths it hands out.
class Store : public QDBusVirtualObject
{
public:
    explicit Store(bool errors) : m_errors(errors) { }

    QString introspect(const QString &) const override { return QString(); }

    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        QDBusConnection bus(connection);
        // Comes before the look at the member, so in this mode even GetManagedObjects fails and a
        // client never gets as far as a view.
        if (m_errors) {
            bus.send(message.createErrorReply(QStringLiteral("org.example.Store.Failed"), Quoted));
            return true;
        }
        // The member's name alone picks the answer; path and interface are not compared.
        const QString member = message.member();
        if (member == QLatin1String("GetManagedObjects"))
            bus.send(message.createReply(QVariant::fromValue(sources())));
        else if (member == QLatin1String("OpenAddressBook"))
            bus.send(message.createReply(
                    { QStringLiteral("/org/gnome/evolution/dataserver/Book/1"), Factory }));
        else if (member == QLatin1String("GetView"))
            bus.send(message.createReply(QVariant::fromValue(QDBusObjectPath(ViewPath))));
        else if (member == QLatin1String("Start")) {
            bus.send(message.createReply());
            // The reply to Start leaves first and the signals follow 100 ms later from the event
            // loop, so the caller is not still waiting for its answer when the cards come. The
            // lambda holds its own copy of the connection handle and does not need the Store.
            QTimer::singleShot(100, [bus] { sendCards(bus); });
        } else if (member == QLatin1String("SetFieldsOfInterest"))
            bus.send(message.createReply());
        else
            bus.send(message.createReply(QStringLiteral("an answer of the wrong shape")));
        // True tells QtDBus that the message is dealt with; on false it would send an error reply
        // of its own.
        return true;
    }

private:
    // Sends four signals in a fixed order: cards added, one removed, a malformed change, and the
    // end of the view.
    static void sendCards(QDBusConnection bus)
    {
        QDBusMessage added =
                QDBusMessage::createSignal(ViewPath, ViewInterface, QStringLiteral("ObjectsAdded"));
        // The list alternates card and UID. Its nine strings make four pairs and a ninth, a card
        // with no UID after it, so a reader stepping by two must check that the second string
        // exists.
        added << QStringList { card(QStringLiteral("FN:Lena Lind\r\nTEL:+4420\r\n")),
                               QStringLiteral("lena"),
                               QStringLiteral("no card at all"),
                               QStringLiteral("garbage"),
                               card(QStringLiteral("FN:Long\r\nNOTE:")
                                    + QString(2 * 1024 * 1024, QLatin1Char('x'))
                                    + QStringLiteral("\r\nTEL:+1\r\n")),
                               QStringLiteral("long"),
                               card(QStringLiteral("FN:Nora Numberless\r\n")),
                               QStringLiteral("nora"),
                               card(QStringLiteral("FN:Dangling\r\nTEL:+2\r\n")) };
        bus.send(added);
        QDBusMessage removed = QDBusMessage::createSignal(ViewPath, ViewInterface,
                                                          QStringLiteral("ObjectsRemoved"));
        // This UID was in no ObjectsAdded, so the receiver has to cope with removing what it does
        // not hold.
        removed << QStringList { QStringLiteral("never-added") };
        bus.send(removed);
        QDBusMessage odd = QDBusMessage::createSignal(ViewPath, ViewInterface,
                                                      QStringLiteral("ObjectsModified"));
        // An integer where the two signals before it carry a list of strings, so the signature
        // does not match.
        odd << 42;
        bus.send(odd);
        QDBusMessage complete =
                QDBusMessage::createSignal(ViewPath, ViewInterface, QStringLiteral("Complete"));
        // The error's name, then its message.
        complete << QStringLiteral("org.example.View.Failed") << Quoted;
        bus.send(complete);
    }

    bool m_errors;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    // Without these registrations QtDBus could not marshal the nested maps in the reply to
    // GetManagedObjects.
    qDBusRegisterMetaType<Interfaces>();
    qDBusRegisterMetaType<ManagedObjects>();
    // Any other argument, or none, selects the hostile answers.
    const bool errors = argc > 1 && QByteArray(argv[1]) == "errors";
    QDBusConnection bus = QDBusConnection::sessionBus();
    Store store(errors);
    // The object is registered before the names are claimed, so whoever sees a name appear already
    // finds something answering behind it. If a name cannot be had, the process ends with 1
    // instead of running half set up.
    if (!bus.registerVirtualObject(QStringLiteral("/"), &store, QDBusConnection::SubPath)
        || !bus.registerService(Sources) || !bus.registerService(Factory))
        return 1;
    return application.exec();
}
