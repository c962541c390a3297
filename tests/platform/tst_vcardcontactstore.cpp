/*
 * Checks how a folder of vCard files becomes a list of contacts: which files are read and in what
 * order, how a contact gets its label and numbers, and what happens to files that are broken or
 * dangerous to open. Each test writes files into a fresh folder named by ZINTARO_CONTACTS_DIR and
 * compares the labels in order. Some also read the trace file, where a skipped file may appear by
 * its place but not by its name. The last test keeps one store over several changes.
 */
#include "platform/vcardcontactstore.h"

#include "cataloguefixtures.h"
#include "hostilefiles.h"
#include "testfiles.h"
#include "testmain.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using CatalogueFixtures::card;
using CatalogueFixtures::writeFile;

using Setup = bool (*)(const QString &path);
// Lets a function pointer be stored in a test data column and fetched again.
Q_DECLARE_METATYPE(Setup)

namespace {

// The test class has a slot of the same name that hides this function, so tests must call it as
// ::labels(). A contact without a name still adds an empty entry, so the list also shows how many
// contacts there are.
QStringList labels(const QList<ContactCard> &contacts)
{
    QStringList labels;
    for (const ContactCard &contact : contacts)
        labels += contact.name;
    return labels;
}

} // namespace

class TestVCardContactStore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void readsCardFilesInPathOrder();
    void skipsBrokenCards();
    void labels_data();
    void labels();
    void keepsNumbersInCardOrder();
    void unreadableFile_data();
    void unreadableFile();
    void missingFolderHoldsNothing();
    void defaultFolderIsTheAddressBook();
    void laterCallsFollowTheFiles();

private:
    std::unique_ptr<QTemporaryDir> m_folder;
};

void TestVCardContactStore::init()
{
    // Replacing the pointer deletes the folder of the test before, so no cards carry over.
    m_folder = std::make_unique<QTemporaryDir>();
    // Set again for each test, because some tests point the variable elsewhere or unset it.
    qputenv("ZINTARO_CONTACTS_DIR", m_folder->path().toLocal8Bit());
}

void TestVCardContactStore::readsCardFilesInPathOrder()
{
    // Written before a.vcard, so the expected order cannot come from the order of creation. Files
    // go by path, subfolders included, and cards within one file keep their own order: Ann stays
    // before Abe.
    QVERIFY(writeFile(m_folder->filePath("b.vcf"), card("FN:Bob\r\n")));
    QVERIFY(writeFile(m_folder->filePath("a.vcard"), card("FN:Ann\r\n") + card("FN:Abe\r\n")));
    QVERIFY(writeFile(m_folder->filePath("sub/deeper/c.vcf"), card("FN:Cy\r\n")));
    QVERIFY(writeFile(m_folder->filePath("notes.txt"), card("FN:Not a contact file\r\n")));

    QCOMPARE(::labels(VCardContactStore().contacts()), QStringList({ "Ann", "Abe", "Bob", "Cy" }));
}

void TestVCardContactStore::skipsBrokenCards()
{
    QVERIFY(writeFile(m_folder->filePath("1.vcf"), card("FN:First\r\n")));
    // This card never ends. It must be dropped without taking the files after it along.
    QVERIFY(writeFile(m_folder->filePath("2.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Broken\r\n"));
    QVERIFY(writeFile(m_folder->filePath("3.vcf"), "this is no vCard at all\r\n"));
    QVERIFY(writeFile(m_folder->filePath("4.vcf"), card("FN:Last\r\n")));
    // Only the middle card has an unknown version; the good ones on both sides of it in the same
    // file must survive.
    QVERIFY(writeFile(m_folder->filePath("5.vcf"),
                      card("FN:Before\r\n")
                              + "BEGIN:VCARD\r\nVERSION:9.9\r\nFN:Unknown version\r\nEND:VCARD\r\n"
                              + card("FN:After\r\n")));

    QCOMPARE(::labels(VCardContactStore().contacts()),
             QStringList({ "First", "Last", "Before", "After" }));
    const QByteArray trace = TestFiles::readFile(TestFiles::traceFile());
    // The number is the file's place in path order, starting at 1. The closing quote is part of
    // the match, so that "card file 2" cannot match a longer number.
    QVERIFY(trace.contains("card file 2'"));
    QVERIFY(trace.contains("card file 3'"));
    QVERIFY(!trace.contains("card file 4'"));
    QVERIFY(!trace.contains(".vcf"));
}

void TestVCardContactStore::labels_data()
{
    QTest::addColumn<QByteArray>("properties");
    QTest::addColumn<QString>("label");

    // FN wins although N is there too and says something else.
    QTest::newRow("formatted name")
            << QByteArray("FN:Jane Public\r\nN:Other;Name;;;\r\n") << QStringLiteral("Jane Public");
    QTest::newRow("formatted name beyond ASCII")
            << QByteArray("FN:Zo\xc3\xab Kr\xc3\xa1l\r\n") << QStringLiteral("Zo\u00eb Kr\u00e1l");
    // N lists family, given, additional, prefix and suffix; the label puts them in spoken order,
    // and the e-mail address is not needed.
    QTest::newRow("all name parts")
            << QByteArray("N:Public;Jane;Quinn;Dr.;Jr.\r\nEMAIL:jane@example.org\r\n")
            << QStringLiteral("Dr. Jane Quinn Public Jr.");
    // Empty parts must not leave spaces around the one that is filled.
    QTest::newRow("family name only")
            << QByteArray("N:Public;;;;\r\nTEL:+123\r\n") << QStringLiteral("Public");
    // Without FN and N the first e-mail address is taken, ahead of any phone number.
    QTest::newRow("first e-mail address")
            << QByteArray("EMAIL:jane@example.org\r\nEMAIL:other@example.org\r\nTEL:+123\r\n")
            << QStringLiteral("jane@example.org");
    QTest::newRow("first phone number")
            << QByteArray("TEL:+123\r\nTEL:+456\r\n") << QStringLiteral("+123");
    // The card still counts as a contact, with an empty label.
    QTest::newRow("nothing to name it by") << QByteArray("NOTE:no name\r\n") << QString();
}

void TestVCardContactStore::labels()
{
    QFETCH(QByteArray, properties);
    QFETCH(QString, label);

    QVERIFY(writeFile(m_folder->filePath("card.vcf"), card(properties)));

    QCOMPARE(::labels(VCardContactStore().contacts()), QStringList({ label }));
}

void TestVCardContactStore::keepsNumbersInCardOrder()
{
    // The types differ on purpose: neither HOME nor CELL moves a number forward.
    QVERIFY(writeFile(m_folder->filePath("card.vcf"),
                      card("FN:Many\r\nTEL;TYPE=HOME:+111\r\nTEL;TYPE=CELL:+222\r\nTEL:+333\r\n")));

    const QList<ContactCard> contacts = VCardContactStore().contacts();
    QCOMPARE(contacts.size(), 1);
    QCOMPARE(contacts.first().numbers, QStringList({ "+111", "+222", "+333" }));
}

void TestVCardContactStore::unreadableFile_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<QByteArray>("reason");

    // An empty reason marks the row where nothing may be traced, because the pipe is left out when
    // the folder is listed. A link to a pipe is listed and so has to be refused later, with a
    // trace.
    QTest::newRow("pipe, not even listed") << Setup(HostileFiles::makePipe) << QByteArray();
    QTest::newRow("link to a pipe")
            << Setup(HostileFiles::makeLinkToPipe) << QByteArray("not a regular file");
    QTest::newRow("endless device")
            << Setup(HostileFiles::makeLinkToEndlessDevice) << QByteArray("not a regular file");
    // The helper needs the card's text as well as the path, so a lambda supplies it; as it
    // captures nothing, it converts to the plain function pointer.
    QTest::newRow("sparse terabyte") << Setup([](const QString &path) {
        return HostileFiles::makeSparseTerabyte(path, card("FN:Huge\r\n"));
    }) << QByteArray("larger than the launcher reads");
}

// Skipped at once, traced when listed by its place in the folder, never by its
// name, which is often a person's; the cards of every other file are kept.
void TestVCardContactStore::unreadableFile()
{
    QFETCH(Setup, setup);
    QFETCH(QByteArray, reason);
    QVERIFY(writeFile(m_folder->filePath("a.vcf"), card("FN:Ann\r\n")));
    QVERIFY(writeFile(m_folder->filePath("z.vcf"), card("FN:Zed\r\n")));
    // The name sorts between a.vcf and z.vcf, which makes it card file 2 when listed and puts a
    // good file on each side of it.
    QVERIFY(setup(m_folder->filePath("m.vcf")));
    // The trace is kept across rows, so an entry from the row before would otherwise satisfy or
    // spoil the checks below.
    QFile::remove(TestFiles::traceFile());

    QCOMPARE(::labels(VCardContactStore().contacts()), QStringList({ "Ann", "Zed" }));
    const QByteArray trace = TestFiles::readFile(TestFiles::traceFile());
    QCOMPARE(trace.contains("VCCS-1"), !reason.isEmpty());
    QCOMPARE(trace.contains("card file 2"), !reason.isEmpty());
    QVERIFY(!trace.contains("m.vcf"));
    QVERIFY(trace.contains(reason));
}

void TestVCardContactStore::missingFolderHoldsNothing()
{
    qputenv("ZINTARO_CONTACTS_DIR", m_folder->filePath("missing").toLocal8Bit());

    QCOMPARE(VCardContactStore().contacts().size(), 0);
}

void TestVCardContactStore::defaultFolderIsTheAddressBook()
{
    // The store must be built after this, so that it falls back to the folder below the user's
    // data location.
    qunsetenv("ZINTARO_CONTACTS_DIR");
    const QString folder =
            QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/kpeoplevcard";
    QVERIFY(writeFile(folder + "/home.vcf", card("FN:At Home\r\n")));

    const VCardContactStore store;
    QCOMPARE(store.folder(), folder);
    QCOMPARE(::labels(store.contacts()), QStringList({ "At Home" }));
}

// One store asked again sees every change, the files read together, read
// one by one because of a broken one, or left as they were.
void TestVCardContactStore::laterCallsFollowTheFiles()
{
    QVERIFY(writeFile(m_folder->filePath("a.vcf"), card("FN:Ann\r\n") + card("FN:Abe\r\n")));
    QVERIFY(writeFile(m_folder->filePath("b.vcf"), card("FN:Bob\r\n")));
    QVERIFY(writeFile(m_folder->filePath("c.vcf"), card("FN:Cy\r\n")));
    // The same store answers all the calls below, so anything it remembers from one call is put to
    // the test by the next.
    const VCardContactStore store;
    QCOMPARE(::labels(store.contacts()), QStringList({ "Ann", "Abe", "Bob", "Cy" }));

    // One file changes its contents, one appears in a subfolder and one goes away, while c.vcf
    // stays as it was and must still be there.
    QVERIFY(writeFile(m_folder->filePath("b.vcf"), card("FN:Bea\r\n") + card("FN:Ben\r\n")));
    QVERIFY(writeFile(m_folder->filePath("sub/d.vcf"), card("FN:Dee\r\n")));
    QVERIFY(QFile::remove(m_folder->filePath("a.vcf")));
    QCOMPARE(::labels(store.contacts()), QStringList({ "Bea", "Ben", "Cy", "Dee" }));

    // The open card makes b.vcf yield nothing, so Bea and Ben must disappear instead of lingering
    // from the call before. Eve comes before Dee because e.vcf sorts ahead of sub/d.vcf.
    QVERIFY(writeFile(m_folder->filePath("b.vcf"), "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Open\r\n"));
    QVERIFY(writeFile(m_folder->filePath("e.vcf"), card("FN:Eve\r\n")));
    QCOMPARE(::labels(store.contacts()), QStringList({ "Cy", "Eve", "Dee" }));
    // Nothing has changed since the last call, and the old store must still agree with one that
    // starts with no memory of the folder.
    QCOMPARE(::labels(store.contacts()), ::labels(VCardContactStore().contacts()));
}

ZINTARO_TEST_MAIN(TestVCardContactStore)

#include "tst_vcardcontactstore.moc"
