/*
 * Drives the running launcher by handwriting and taps, and checks that people held in the
 * desktop's contact store can be found and called. One display and one store serve the whole run,
 * while each test starts its own launcher and cleanup() stops it. A test first waits for the
 * contact count in the launcher's log, then traces a letter, taps a row and reads the number from
 * the calls log. The log, trace and calls files are removed between tests, because the waits
 * search them from the beginning.
 */
#include "testmain.h"

#include "app/lookandfeel.h"
#include "desktopcontacts.h"
#include "launcherdisplay.h"
#include "testfiles.h"

#include <memory>

namespace {

const QString InputLayer = LauncherDisplay::InputLayerTitle;
const QString Chooser = LauncherDisplay::ChooserTitle;

// Name and number go in unescaped, so pass only text that needs no vCard escaping, such as "Tessa
// Tamm". Lines end in CRLF, as the format asks.
QByteArray card(const QByteArray &name, const QByteArray &number)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL:" + number + "\r\nEND:VCARD\r\n";
}

} // namespace

// The launcher on a desktop whose contacts are kept by evolution-data-server,
// as on Phosh and GNOME: the real store on the launcher's session bus, next
// to a vCard folder of one contact.
class TestContactStore : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    // Qt Test runs these in the order declared, and they share the store: the second must leave it
    // with one contact again, and the third stops it, so a test needing the store belongs before
    // that one.
    void storeContactIsListedUnderItsLetterAndCalled();
    void contactAddedWhileRunningIsInNextChooser();
    void storeStoppedMidRunLeavesTheFolderContacts();

private:
    QString folder(const QString &name) const { return QDir::current().filePath(name); }
    bool start();
    bool storeContactsBuiltIn(int count);
    bool callThroughChooser(const QString &name, const QByteArray &number);
    QByteArray written() const;

    std::unique_ptr<LauncherDisplay> m_display;
    std::unique_ptr<DesktopContacts> m_store;
};

void TestContactStore::initTestCase()
{
    if (!DesktopContacts::isInstalled())
        QFAIL("evolution-data-server and its Python bindings are missing: scripts/install-deps");
    QVERIFY(TestFiles::writeFile(folder("applications/tiller.desktop"),
                                 "[Desktop Entry]\nName=Tiller\nExec=true\nType=Application\n"));
    QVERIFY(TestFiles::writeFile(folder("contacts/tessa.vcf"),
                                 card("Tessa Tamm", "+358401234567")));
    QDir().mkpath(folder("empty"));
    qputenv("ZINTARO_APPLICATIONS_DIR", folder("applications").toLocal8Bit());
    qputenv("ZINTARO_CONTACTS_DIR", folder("contacts").toLocal8Bit());
    // The display's session bus starts the store in the environment it needs.
    const QProcessEnvironment store = DesktopContacts::storeEnvironment();
    // Must be set before the display is built, since its session bus takes the environment from
    // this process.
    qputenv("XDG_DATA_DIRS", store.value(QStringLiteral("XDG_DATA_DIRS")).toLocal8Bit());
    // Taps are aimed by measuring mirror widgets in this process, which match the program's
    // windows only with the same look.
    installLookAndFeel(*qApp);
    m_display = std::make_unique<LauncherDisplay>(folder("display"), folder("applications"),
                                                  folder("contacts"));
    QVERIFY(m_display->isReady());
    m_display->followContactStore();
    m_store = std::make_unique<DesktopContacts>(m_display->sessionBus());
    // add() gives the new contact's uid; an empty one means that nothing was stored.
    QVERIFY(!m_store->add(QStringLiteral("Toivo Tuomi"), { QStringLiteral("+35850555") })
                     .isEmpty());
}

void TestContactStore::cleanupTestCase()
{
    m_display.reset();
}

void TestContactStore::init()
{
    // callThroughChooser() compares the whole log, so a call left from an earlier test would make
    // it fail.
    QFile::remove(m_display->callsLog());
}

void TestContactStore::cleanup()
{
    // Stopped first, as a running launcher could still write to the files read and removed below.
    QVERIFY(m_display->stop());
    QFile log(m_display->folder() + QStringLiteral("/launcher.log"));
    if (QTest::currentTestFailed() && log.open(QIODevice::ReadOnly))
        qWarning("%s", log.readAll().right(4000).constData());
    log.remove();
    QFile::remove(TestFiles::traceFile(m_display->workFolder()));
}

// Nothing of this machine's own desktop files.
bool TestContactStore::start()
{
    QProcessEnvironment environment = m_display->launcherEnvironment(m_display->seenSettings());
    // Replaces, for the launcher alone, the store's data folders that initTestCase() put in this
    // process's environment.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), folder("empty"));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder("empty"));
    return m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment);
}

// Every build counts the contacts on standard error, the folder's first,
// then the store's, where it has any.
bool TestContactStore::storeContactsBuiltIn(int count)
{
    // With the store gone, the folder's own line, always for its one contact, has to be the last
    // count.
    const QByteArray counted = count > 0
            ? "----> Size of contacts: " + QByteArray::number(count) + " in the desktop's"
            : QByteArray("----> Size of contacts: 1 in \"");
    return LauncherDisplay::pollUntil([&] {
        const QByteArray log =
                TestFiles::readFile(m_display->folder() + QStringLiteral("/launcher.log"));
        // Only the newest count matters. Waiting for 2 while the log ends in "1 in the desktop's",
        // the search for the 2 gives -1, which differs from last, so polling goes on until a
        // rebuild writes it.
        const int last = log.lastIndexOf("----> Size of contacts:");
        return last >= 0 && last == log.lastIndexOf(counted);
    });
}

bool TestContactStore::callThroughChooser(const QString &name, const QByteArray &number)
{
    if (!m_display->requestInputLayer())
        return false;
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    if (layer.isEmpty() || !m_display->traceLetterT(layer) || !m_display->pressDone(layer))
        return false;
    const QString chooser = m_display->waitForScreenWindow(Chooser);
    // The match is exact: for +35850555 the log must hold that number, a tab, 0 and a newline, so
    // a second call or another number fails.
    return !chooser.isEmpty() && m_display->tapRow(chooser, 'T', name)
            && LauncherDisplay::pollUntil(
                    [&] { return TestFiles::readFile(m_display->callsLog()) == number + "\t0\n"; });
}

// Leaves out the calls log, where the number is expected to appear.
QByteArray TestContactStore::written() const
{
    return TestFiles::readFile(m_display->folder() + QStringLiteral("/launcher.log"))
            + TestFiles::readFile(TestFiles::traceFile(m_display->workFolder()));
}

void TestContactStore::storeContactIsListedUnderItsLetterAndCalled()
{
    QVERIFY(start());
    QVERIFY(storeContactsBuiltIn(1));
    QVERIFY(callThroughChooser(QStringLiteral("Toivo Tuomi"), "+35850555"));
    QVERIFY(m_display->waitForNoLauncherWindow());
    QVERIFY2(!written().contains("Toivo"), "the name was written out");
    // Searched without the plus sign, so the number is also found where it was written with
    // another prefix.
    QVERIFY2(!written().contains("35850555"), "the number was written out");
}

void TestContactStore::contactAddedWhileRunningIsInNextChooser()
{
    QVERIFY(start());
    QVERIFY(storeContactsBuiltIn(1));
    const QString uid = m_store->add(QStringLiteral("Taru Tamm"), { QStringLiteral("+35840777") });
    QVERIFY(!uid.isEmpty());
    // The chooser is opened only after the rebuild with both contacts; sooner, it could lack the
    // new row.
    QVERIFY(storeContactsBuiltIn(2));
    QVERIFY(callThroughChooser(QStringLiteral("Taru Tamm"), "+35840777"));
    // Brings the store back to the single contact that the next test counts.
    QVERIFY(m_store->remove(uid));
}

// The store gone, the folder's contact is still called, and the launcher
// does not start the store again on its own.
void TestContactStore::storeStoppedMidRunLeavesTheFolderContacts()
{
    QVERIFY(start());
    QVERIFY(storeContactsBuiltIn(1));
    QVERIFY(m_store->stop());
    // Waits for the launcher's own trace of the change before its last count is looked at.
    QVERIFY(LauncherDisplay::pollUntil([this] {
        return TestFiles::readFile(TestFiles::traceFile(m_display->workFolder())).contains("ECS-2");
    }));
    QVERIFY(storeContactsBuiltIn(0));
    QVERIFY(callThroughChooser(QStringLiteral("Tessa Tamm"), "+358401234567"));
    QVERIFY(m_display->isAnswering());
    // Asking the bus whether a name is owned does not start the service, as a call to the service
    // itself could.
    QVERIFY(!m_store->connection()
                     .interface()
                     ->isServiceRegistered(
                             QStringLiteral("org.gnome.evolution.dataserver.Sources5"))
                     .value());
}

ZINTARO_TEST_MAIN(TestContactStore)

#include "tst_contactstore.moc"
