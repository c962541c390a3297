#include "platform/evolutioncontactstore.h"

#include "desktopcontacts.h"
#include "testfiles.h"
#include "testmain.h"

#include <QScopeGuard>
#include <QSignalSpy>

#include <memory>

namespace {

constexpr int Deadline = DesktopContacts::Deadline;

// In the store's order of numbers, which the store decides.
QStringList namesAndNumbers(const QList<ContactCard> &contacts)
{
    // Sorts the numbers within each contact and then the contacts, so the comparison does not
    // depend on order. A contact without numbers keeps the blank after its name, as in "Nora
    // Numberless ".
    QStringList listed;
    for (const ContactCard &contact : contacts) {
        QStringList numbers = contact.numbers;
        numbers.sort();
        listed << contact.name + QLatin1Char(' ') + numbers.join(QLatin1Char(' '));
    }
    listed.sort();
    return listed;
}

QByteArray trace()
{
    // Read anew at each call, so that QTRY_VERIFY() can poll it while the store is still writing.
    return TestFiles::readFile(TestFiles::traceFile());
}

} // namespace

// The store is the real evolution-data-server on a private bus, written to as
// the Contacts application writes to it.
class TestEvolutionContactStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void everyEnabledBookAndOnlyContactsWithNumbers();
    void changesInTheStoreAreFollowed();
    void addressBooksEnabledAndAddedAreFollowed();
    void stoppedStoreTakesItsContactsAndComesBack();
    void absentStoreIsSaidAndWaitsForNothing();
    void slowStoreIsNotWaitedFor();
    void storeInTroubleGivesWhatItCan_data();
    void storeInTroubleGivesWhatItCan();

private:
    // Each test that needs the real server assigns a new one. The new server is built before the
    // old one is destroyed, so the two exist side by side for a moment, and the last one lives on
    // through tests that do not use it.
    std::unique_ptr<DesktopContacts> m_store;
};

void TestEvolutionContactStore::initTestCase()
{
    // A failure here, unlike a skip, makes the whole program fail, and Qt Test then runs none of
    // the tests.
    if (!DesktopContacts::isInstalled())
        QFAIL("evolution-data-server and its Python bindings are missing: scripts/install-deps");
}

void TestEvolutionContactStore::init()
{
    QFile::remove(TestFiles::traceFile());
}

void TestEvolutionContactStore::everyEnabledBookAndOnlyContactsWithNumbers()
{
    m_store = std::make_unique<DesktopContacts>();
    QVERIFY(m_store->isRunning());
    // Without a third argument the contact goes into the book the server has from the start, which
    // is why the counts of books below are one higher than the enabled books added.
    QVERIFY(!m_store->add(QStringLiteral("Tessa Tamm"),
                          { QStringLiteral("+35840123"), QStringLiteral("+35850111") })
                     .isEmpty());
    QVERIFY(!m_store->add(QStringLiteral("Nora Numberless"), {}).isEmpty());
    const QString work = m_store->addBook(QStringLiteral("Work"), true);
    const QString old = m_store->addBook(QStringLiteral("Old"), false);
    QVERIFY(!work.isEmpty() && !old.isEmpty());
    QVERIFY(!m_store->add(QStringLiteral("Toivo Tuomi"), { QStringLiteral("+35850555") }, work)
                     .isEmpty());
    QVERIFY(!m_store->add(QStringLiteral("Dora Disabled"), { QStringLiteral("+1") }, old)
                     .isEmpty());

    EvolutionContactStore store(m_store->connection());

    QTRY_COMPARE_WITH_TIMEOUT(
            namesAndNumbers(store.contacts()),
            QStringList({ "Tessa Tamm +35840123 +35850111", "Toivo Tuomi +35850555" }), Deadline);
    // The first book and Work; Old is disabled and not counted.
    QCOMPARE(store.addressBookCount(), 2);
    QCOMPARE(store.contacts().size(), 2);
    const QByteArray traced = trace();
    QVERIFY(traced.contains("ECS-4"));
    // "358" is part of both listed numbers, so one word covers them. The name of a book must stay
    // out of the trace too.
    for (const char *written : { "Tessa", "Toivo", "358", "Work" })
        QVERIFY2(!traced.contains(written), traced.constData());
}

void TestEvolutionContactStore::changesInTheStoreAreFollowed()
{
    m_store = std::make_unique<DesktopContacts>();
    const QString lena = m_store->add(QStringLiteral("Lena Lind"), { QStringLiteral("+4420") });
    QVERIFY(!lena.isEmpty());
    EvolutionContactStore store(m_store->connection());
    QTRY_COMPARE_WITH_TIMEOUT(namesAndNumbers(store.contacts()), QStringList({ "Lena Lind +4420" }),
                              Deadline);
    // Made only after the first contact has been read, so it counts changes and not the initial
    // load.
    QSignalSpy changed(&store, &EvolutionContactStore::changed);

    const QString maren = m_store->add(QStringLiteral("Maren Moss"), { QStringLiteral("+4930") });
    QTRY_COMPARE_WITH_TIMEOUT(namesAndNumbers(store.contacts()),
                              QStringList({ "Lena Lind +4420", "Maren Moss +4930" }), Deadline);
    // How many signals one change causes is left open; there must only be some.
    QVERIFY(changed.count() > 0);

    QVERIFY(m_store->setNumber(lena, QStringLiteral("+4421")));
    // The new number takes the place of the old one: a second entry for Lena would make the lists
    // differ.
    QTRY_COMPARE_WITH_TIMEOUT(namesAndNumbers(store.contacts()),
                              QStringList({ "Lena Lind +4421", "Maren Moss +4930" }), Deadline);

    QVERIFY(m_store->remove(maren));
    QTRY_COMPARE_WITH_TIMEOUT(namesAndNumbers(store.contacts()), QStringList({ "Lena Lind +4421" }),
                              Deadline);
}

void TestEvolutionContactStore::addressBooksEnabledAndAddedAreFollowed()
{
    m_store = std::make_unique<DesktopContacts>();
    const QString later = m_store->addBook(QStringLiteral("Later"), false);
    QVERIFY(!later.isEmpty());
    QVERIFY(!m_store->add(QStringLiteral("Lena Lind"), { QStringLiteral("+4420") }, later)
                     .isEmpty());
    EvolutionContactStore store(m_store->connection());
    // Waits for the count of books because the list of contacts is empty from the beginning:
    // checked alone, it would pass before the store had read anything.
    QTRY_COMPARE_WITH_TIMEOUT(store.addressBookCount(), 1, Deadline);
    QVERIFY(store.contacts().isEmpty());

    QVERIFY(m_store->setEnabled(later, true));
    QTRY_COMPARE_WITH_TIMEOUT(namesAndNumbers(store.contacts()), QStringList({ "Lena Lind +4420" }),
                              Deadline);

    // This book did not exist when the store began to watch, whereas Later was known but disabled.
    // Both ways of appearing have to be noticed.
    const QString added = m_store->addBook(QStringLiteral("Added"), true);
    QVERIFY(!m_store->add(QStringLiteral("Maren Moss"), { QStringLiteral("+4930") }, added)
                     .isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(namesAndNumbers(store.contacts()),
                              QStringList({ "Lena Lind +4420", "Maren Moss +4930" }), Deadline);

    QVERIFY(m_store->setEnabled(later, false));
    QTRY_COMPARE_WITH_TIMEOUT(namesAndNumbers(store.contacts()),
                              QStringList({ "Maren Moss +4930" }), Deadline);
    // The first book and Added, down from three while Later was enabled.
    QCOMPARE(store.addressBookCount(), 2);
}

// The launcher never starts a store that was stopped; once something else
// starts it, its contacts come back.
void TestEvolutionContactStore::stoppedStoreTakesItsContactsAndComesBack()
{
    m_store = std::make_unique<DesktopContacts>();
    QVERIFY(!m_store->add(QStringLiteral("Lena Lind"), { QStringLiteral("+4420") }).isEmpty());
    EvolutionContactStore store(m_store->connection());
    QTRY_COMPARE_WITH_TIMEOUT(store.contacts().size(), 1, Deadline);
    QSignalSpy changed(&store, &EvolutionContactStore::changed);

    QVERIFY(m_store->stop());
    QTRY_COMPARE_WITH_TIMEOUT(store.contacts().size(), 0, Deadline);
    QVERIFY(changed.count() > 0);
    QTRY_VERIFY(trace().contains("ECS-2"));
    // The bus can start a service when a message is sent to it, so a single call from the store
    // would bring the server back. The second gives such a call time to happen; asking the bus
    // whether the name is registered does not start anything.
    QTest::qWait(1000);
    QVERIFY(!m_store->connection()
                     .interface()
                     ->isServiceRegistered(
                             QStringLiteral("org.gnome.evolution.dataserver.Sources5"))
                     .value());

    // Adding a contact is what starts the server again. Lena must come back along with Maren,
    // though only Maren was added now.
    QVERIFY(!m_store->add(QStringLiteral("Maren Moss"), { QStringLiteral("+4930") }).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(namesAndNumbers(store.contacts()),
                              QStringList({ "Lena Lind +4420", "Maren Moss +4930" }), Deadline);
}

void TestEvolutionContactStore::absentStoreIsSaidAndWaitsForNothing()
{
    // The folder stays empty, so the bus knows of no service to start and answers ServiceUnknown.
    QTemporaryDir services;
    PrivateBus bus(services.path());
    QVERIFY(bus.isRunning());
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromLatin1(bus.address()),
                                                               QStringLiteral("absent-store"));
    {
        EvolutionContactStore store(connection);
        QTRY_VERIFY(trace().contains("org.freedesktop.DBus.Error.ServiceUnknown"));
        QVERIFY(trace().contains("ECS-1"));
        QVERIFY(store.contacts().isEmpty());
    }
    // After the block, so that the store is destroyed before its connection is closed.
    QDBusConnection::disconnectFromBus(connection.name());

    // No connection was ever made under this name, so the object is simply not connected. The
    // trace is checked without waiting, since no answer from a bus can come.
    EvolutionContactStore without_bus(QDBusConnection(QStringLiteral("no such connection")));
    QVERIFY(without_bus.contacts().isEmpty());
    QVERIFY(trace().contains("no session bus"));
}

// The bus takes seconds to start the store, as on a phone just switched on:
// asking for contacts meanwhile gives what there is, at once.
void TestEvolutionContactStore::slowStoreIsNotWaitedFor()
{
    QTemporaryDir services;
    // The 3 is the delay in seconds that the two checks of the clock below rely on; change them
    // together.
    QVERIFY(DesktopContacts::writeSlowServices(services.path(), 3));
    PrivateBus bus(services.path(), DesktopContacts::storeEnvironment());
    QVERIFY(bus.isRunning());
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromLatin1(bus.address()),
                                                               QStringLiteral("slow-store"));
    {
        QElapsedTimer clock;
        clock.start();
        EvolutionContactStore store(connection);
        QVERIFY(store.contacts().isEmpty());
        // Covers the constructor and contacts(): had either waited for the server, three seconds
        // would have passed.
        QVERIFY(clock.elapsed() < 3000);
        QTRY_COMPARE_WITH_TIMEOUT(store.addressBookCount(), 1, Deadline);
        // Shows that the server really was slow. Had it been up at once, the check above would
        // prove nothing.
        QVERIFY(clock.elapsed() >= 3000);
    }
    QDBusConnection::disconnectFromBus(connection.name());
}

void TestEvolutionContactStore::storeInTroubleGivesWhatItCan_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("contacts");
    QTest::addColumn<QByteArray>("traced");

    QTest::newRow("every answer an error")
            << "errors" << QStringList() << QByteArray("org.example.Store.Failed");
    QTest::newRow("answers of every shape")
            << "hostile" << QStringList({ "Lena Lind +4420", "Nora Numberless " })
            << QByteArray("org.example.View.Failed");
}

// Whatever the store answers, the launcher keeps what could be read and
// traces the errors by name, never by their messages, which quote cards.
void TestEvolutionContactStore::storeInTroubleGivesWhatItCan()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, contacts);
    QFETCH(QByteArray, traced);
    QTemporaryDir services;
    PrivateBus bus(services.path());
    QVERIFY(bus.isRunning());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QString::fromLatin1(bus.address()));
    QProcess standIn;
    standIn.setProcessEnvironment(environment);
    standIn.start(QStringLiteral(CONTACT_STORE_STANDIN), { mode });
    const auto stop = qScopeGuard([&standIn] {
        standIn.kill();
        standIn.waitForFinished();
    });
    QVERIFY(standIn.waitForStarted());
    QDBusConnection connection = QDBusConnection::connectToBus(QString::fromLatin1(bus.address()),
                                                               QStringLiteral("store-in-trouble"));
    const auto disconnect =
            qScopeGuard([&connection] { QDBusConnection::disconnectFromBus(connection.name()); });
    QTRY_VERIFY(connection.interface()->isServiceRegistered(
            QStringLiteral("org.gnome.evolution.dataserver.AddressBook10")));

    EvolutionContactStore store(connection);

    // Comes before the contacts, because in the "errors" row the expected list is empty from the
    // start and only the trace shows that answers have arrived.
    QTRY_VERIFY_WITH_TIMEOUT(trace().contains(traced), Deadline);
    QTRY_COMPARE(namesAndNumbers(store.contacts()), contacts);
    QCOMPARE(store.addressBookCount(), contacts.isEmpty() ? 0 : 1);
    QVERIFY(standIn.state() == QProcess::Running);
    for (const char *quoted : { "Tessa", "358401234567" })
        QVERIFY2(!trace().contains(quoted), trace().constData());
}

ZINTARO_TEST_MAIN(TestEvolutionContactStore)

#include "tst_evolutioncontactstore.moc"
