/*
 * Runs the chooser dialog on a catalogue built from temporary folders of desktop files and vCards,
 * and checks which rows it shows, in which order, and which signals a tap sends. The folders reach
 * the catalogue through two environment variables, so a test with folders of its own sets these
 * before it makes a chooser and has them put back afterwards. A fresh catalogue and dialog are
 * made before each test and each data row, and the dialog is always destroyed before the catalogue
 * it was made from. The last tests of the filters change files and contacts while the dialog is on
 * screen and expect the new rows only once it is hidden.
 */
#include "catalogue/catalogue.h"
#include "catalogue/cataloguewatcher.h"
#include "catalogue/qtselectapplicationdialog.h"

#include "cataloguefixtures.h"
#include "desktopcontacts.h"
#include "platform/evolutioncontactstore.h"
#include "stdstringtesting.h"
#include "testmain.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using CatalogueFixtures::card;
using CatalogueFixtures::writeFile;

namespace {

// The same names stand in AllRows as code points: the first two bytes here, d0 98, are U+0418 in
// UTF-8.
const QByteArray Ivan = "FN:\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\r\n";
const QByteArray Pyotr = "FN:\xd0\x9f\xd1\x91\xd1\x82\xd1\x80\r\n";
// The seven applications in the order of their file numbers, then the five contacts in the order
// of their cards. The row numbers in tap_data and the split at 7 in onlyTickedKinds_data count on
// this order. The empty string is the row of the nameless application.
const QStringList AllRows = { "Alpha",
                              "apple",
                              "Bravo",
                              "",
                              "Caf\u00e9",
                              "Terminal",
                              "Caf\u00e9",
                              "Alpha",
                              "Zo\u00eb",
                              "\u0418\u0432\u0430\u043d",
                              "\u041f\u0451\u0442\u0440",
                              "Terminal" };

} // namespace

class TestQtSelectApplicationDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void form();
    void oneRowPerEntry();
    void filter_data();
    void filter();
    void eachFilterSetsEveryRow();
    void secondLetterFollows_data();
    void secondLetterFollows();
    void orderComesBack();
    void onlyTickedKinds_data();
    void onlyTickedKinds();
    void neitherKindSaysSo();
    void filterOnEmptyCatalogue();
    void filterByBaseLetter_data();
    void filterByBaseLetter();
    void followsItsFoldersOffScreen();
    void followsTheContactStoreOffScreen();
    void tap_data();
    void tap();
    void buttons();

private:
    // A catalogue of the folders the environment names now, and its chooser.
    void makeChooser();
    // Names these folders to the catalogues made until the guard goes.
    QScopeGuard<std::function<void()>> useFolders(const QTemporaryDir &apps,
                                                  const QTemporaryDir &contacts);
    // Looked up anew on each call, because makeChooser replaces the dialog and a kept pointer
    // would then dangle.
    QListWidget *list() const { return m_dialog->findChild<QListWidget *>("listWidget"); }
    QStringList visibleRows() const;
    // The rows of the next chooser, narrowed to the letter.
    QStringList rowsShownFor(char letter);

    // Shared by all tests, so none may change the files in them. A test that adds or removes files
    // makes folders of its own.
    QTemporaryDir m_apps;
    QTemporaryDir m_contacts;
    // Declared before the dialog, so that it is destroyed after it.
    std::unique_ptr<Catalogue> m_catalogue;
    std::unique_ptr<QtSelectApplicationDialog> m_dialog;
};

// Applications: "Alpha", "apple", "Bravo", a nameless one, "Café" in UTF-8,
// "Terminal" and "Café" in Latin-1; then the contacts "Alpha", "Zoë",
// "Иван", "Пётр" and "Terminal".
void TestQtSelectApplicationDialog::initTestCase()
{
    // QSignalSpy keeps the arguments of a signal as QVariants, which needs the type registered by
    // the time the signal is spied on.
    qRegisterMetaType<std::string>();
    // The command differs from the name, so that a tap on this "Alpha" can be told from one on the
    // contact of the same name. The two "Café" files differ in their commands for the same reason.
    QVERIFY(writeFile(m_apps.filePath("1.desktop"), "Name=Alpha\nExec=alpha-app\n"));
    QVERIFY(writeFile(m_apps.filePath("2.desktop"), "Name=apple\nExec=apple\n"));
    QVERIFY(writeFile(m_apps.filePath("3.desktop"), "Name=Bravo\nExec=bravo\n"));
    // Has neither a name nor a command, so its row is blank: no letter finds it, but it is there
    // when every row is shown.
    QVERIFY(writeFile(m_apps.filePath("4.desktop"), "Icon=nameless\n"));
    QVERIFY(writeFile(m_apps.filePath("5.desktop"), "Name=Caf\xc3\xa9\nExec=cafe\n"));
    QVERIFY(writeFile(m_apps.filePath("6.desktop"), "Name=Terminal\nExec=terminal\n"));
    // A lone e9 byte is not valid UTF-8. The row still has to read "Café", as the byte does in
    // Latin-1.
    QVERIFY(writeFile(m_apps.filePath("7.desktop"), "Name=Caf\xe9\nExec=cafe-latin1\n"));
    QVERIFY(writeFile(m_contacts.filePath("people.vcf"),
                      card("FN:Alpha\r\nTEL:+1\r\n") + card("FN:Zo\xc3\xab\r\nTEL:+2\r\n")
                              + card(Ivan + "TEL:+111\r\n") + card(Pyotr + "TEL:+222\r\n")
                              + card("FN:Terminal\r\nTEL:+333\r\n")));
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(m_apps.path()));
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(m_contacts.path()));
}

// Runs before each data row as well, so neither a filter nor the ticked kinds of one row carry
// over to the next.
void TestQtSelectApplicationDialog::init()
{
    makeChooser();
}

void TestQtSelectApplicationDialog::cleanup()
{
    m_dialog.reset();
    m_catalogue.reset();
}

// The old dialog goes first, because assigning the new catalogue destroys the one that dialog was
// made from. The first build has to be reported done before the dialog is made, so that tests find
// the rows in place without waiting.
void TestQtSelectApplicationDialog::makeChooser()
{
    m_dialog.reset();
    m_catalogue = std::make_unique<Catalogue>();
    QVERIFY(CatalogueFixtures::firstBuilt(*m_catalogue));
    m_dialog = std::make_unique<QtSelectApplicationDialog>(*m_catalogue);
}

QScopeGuard<std::function<void()>>
TestQtSelectApplicationDialog::useFolders(const QTemporaryDir &apps, const QTemporaryDir &contacts)
{
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(apps.path()));
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(contacts.path()));
    // The caller has to keep the guard in a variable: a discarded one would put the shared folders
    // back at once. It uses this object, so it must not outlive it.
    return QScopeGuard<std::function<void()>>([this] {
        qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(m_apps.path()));
        qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(m_contacts.path()));
    });
}

// Filters on each call, so QTRY_COMPARE can repeat it until a rebuilt catalogue shows up in the
// rows.
QStringList TestQtSelectApplicationDialog::rowsShownFor(char letter)
{
    m_dialog->filter_by_letter(letter);
    return visibleRows();
}

// Filtered rows stay in the list as hidden items, so the count of the list says nothing about what
// is shown. The order is that of the list now, which lets the tests see rows being moved.
QStringList TestQtSelectApplicationDialog::visibleRows() const
{
    QStringList rows;
    for (int i = 0; i < list()->count(); ++i) {
        if (!list()->item(i)->isHidden())
            rows += list()->item(i)->text();
    }
    return rows;
}

// The other tests find the list, the label and the buttons by the object names used here, so a
// renamed widget breaks those tests too.
void TestQtSelectApplicationDialog::form()
{
    QCOMPARE(m_dialog->objectName(), QStringLiteral("QtSelectApplicationDialog"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Choose app/contact:"));
    QCOMPARE(m_dialog->styleSheet(),
             QStringLiteral("QWidget\n{\nbackground-color: rgba(255, 255, 255, 50);\n}"));
    QCOMPARE(m_dialog->size(), QSize(281, 253));
    QCOMPARE(m_dialog->findChild<QLabel *>("label")->text(),
             QStringLiteral("Use your finger to scoll kinetically"));
    QCOMPARE(list()->styleSheet(), QString());
    QCOMPARE(m_dialog->findChild<QPushButton *>("button_write")->text(),
             QStringLiteral("Write again"));
    QCOMPARE(m_dialog->findChild<QPushButton *>("button_close")->text(),
             QStringLiteral("Minimize"));
    QVERIFY(m_dialog->findChild<QVBoxLayout *>("verticalLayout"));
    QVERIFY(m_dialog->findChild<QHBoxLayout *>("horizontalLayout"));
}

void TestQtSelectApplicationDialog::oneRowPerEntry()
{
    QCOMPARE(visibleRows(), AllRows);
    // An application's tooltip is the path of its file, a contact's is its name. This tells row 0
    // from row 7, which both read "Alpha".
    QCOMPARE(list()->item(0)->toolTip(), m_apps.filePath("1.desktop"));
    QCOMPARE(list()->item(7)->toolTip(), QStringLiteral("Alpha"));
    QCOMPARE(list()->item(10)->toolTip(), QStringLiteral("\u041f\u0451\u0442\u0440"));
    QCOMPARE(list()->item(0)->background().color(), QColor(Qt::transparent));
    QVERIFY(list()->item(0)->icon().isNull());
}

void TestQtSelectApplicationDialog::filter_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<QStringList>("rows");

    // The matches keep the order of the catalogue: the two applications, then the contact.
    QTest::newRow("capital letter, either case")
            << 'A' << QStringList({ "Alpha", "apple", "Alpha" });
    QTest::newRow("small letter, either case") << 'a' << QStringList({ "Alpha", "apple", "Alpha" });
    QTest::newRow("contact only") << 'Z' << QStringList({ "Zo\u00eb" });
    QTest::newRow("UTF-8 and Latin-1 names alike")
            << 'C' << QStringList({ "Caf\u00e9", "Caf\u00e9" });
    // A letter that finds nothing shows the whole catalogue rather than an empty list.
    QTest::newRow("no name begins with it") << 'Q' << AllRows;
    QTest::newRow("space shows every row") << ' ' << AllRows;
}

void TestQtSelectApplicationDialog::filter()
{
    QFETCH(char, letter);
    QFETCH(QStringList, rows);

    m_dialog->filter_by_letter(letter);

    QCOMPARE(visibleRows(), rows);
}

// After 'B' only "Bravo" is shown. The second filter has to bring back the rows the first one hid
// as well as hide "Bravo", so it cannot merely narrow what is visible.
void TestQtSelectApplicationDialog::eachFilterSetsEveryRow()
{
    m_dialog->filter_by_letter('B');
    m_dialog->filter_by_letter('A');

    QCOMPARE(visibleRows(), QStringList({ "Alpha", "apple", "Alpha" }));
}

// Unsure between two letters, the reading lists the likelier one's rows,
// then the other's.
void TestQtSelectApplicationDialog::secondLetterFollows_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<char>("second");
    QTest::addColumn<QStringList>("rows");

    // The application "Terminal" is row 5 and the contact "Alpha" row 7, yet "Alpha" comes first
    // here. Hiding rows is not enough for that; they have to be moved.
    QTest::newRow("first letter first")
            << 'A' << 'T' << QStringList({ "Alpha", "apple", "Alpha", "Terminal", "Terminal" });
    QTest::newRow("whichever is first")
            << 'T' << 'A' << QStringList({ "Terminal", "Terminal", "Alpha", "apple", "Alpha" });
    // Both cases are one letter, so its rows are not listed a second time.
    QTest::newRow("one letter twice") << 'A' << 'a' << QStringList({ "Alpha", "apple", "Alpha" });
    // Every row is shown only if both letters find nothing. Here 'Z' finds one, so that one stands
    // alone.
    QTest::newRow("only the second begins a name") << 'Q' << 'Z' << QStringList({ "Zo\u00eb" });
    QTest::newRow("neither begins a name") << 'Q' << 'X' << AllRows;
    // A space in the first place overrides the second letter, and the rows are not moved for 'T'.
    QTest::newRow("space shows every row in its place") << ' ' << 'T' << AllRows;
}

void TestQtSelectApplicationDialog::secondLetterFollows()
{
    QFETCH(char, letter);
    QFETCH(char, second);
    QFETCH(QStringList, rows);

    m_dialog->filter_by_letter(letter, second);

    QCOMPARE(visibleRows(), rows);
}

// A tap names its entry whatever the order the rows were shown in.
void TestQtSelectApplicationDialog::orderComesBack()
{
    // This puts both "Terminal" rows ahead of the "Alpha" ones, so the next check fails if a later
    // filter only changes what is hidden and leaves the rows where they were moved.
    m_dialog->filter_by_letter('T', 'A');
    QCOMPARE(rowsShownFor(' '), AllRows);
    QCOMPARE(rowsShownFor('Z'), QStringList({ "Zo\u00eb" }));

    // "Zoë" is row 8 of the catalogue and "Bravo" row 2, but "Bravo" is now shown second. A tap
    // that took the shown position for the catalogue's would start another entry.
    m_dialog->filter_by_letter('Z', 'B');
    QCOMPARE(visibleRows(), QStringList({ "Zo\u00eb", "Bravo" }));
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QSignalSpy started(m_dialog.get(), &QtSelectApplicationDialog::startApplication);
    // Found by its text, which occurs once, because its position in the rearranged list is not
    // fixed by anything the test relies on.
    QListWidgetItem *bravo = list()->findItems(QStringLiteral("Bravo"), Qt::MatchExactly).value(0);
    QVERIFY(bravo);
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^emiting signal with:  \""));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list()->visualItemRect(bravo).center());
    QCOMPARE(started.count(), 1);
    QCOMPARE(started.at(0).at(1).value<std::string>(), std::string("bravo"));
}

void TestQtSelectApplicationDialog::onlyTickedKinds_data()
{
    QTest::addColumn<bool>("applications");
    QTest::addColumn<bool>("contacts");
    QTest::addColumn<char>("letter");
    QTest::addColumn<QStringList>("rows");

    // The first seven rows are the applications, the rest the contacts.
    const QStringList applications = AllRows.mid(0, 7);
    const QStringList contacts = AllRows.mid(7);
    QTest::newRow("applications, a letter of both")
            << true << false << 'A' << QStringList({ "Alpha", "apple" });
    QTest::newRow("contacts, a letter of both")
            << false << true << 'T' << QStringList({ "Terminal" });
    // Only a contact begins with 'Z'. With contacts left out the letter finds nothing, so every
    // row of the ticked kind is shown, not every row of the catalogue.
    QTest::newRow("applications, a letter of contacts only")
            << true << false << 'Z' << applications;
    QTest::newRow("contacts, a letter of applications only") << false << true << 'B' << contacts;
    QTest::newRow("applications, space") << true << false << ' ' << applications;
    QTest::newRow("contacts, space") << false << true << ' ' << contacts;
    QTest::newRow("both") << true << true << 'T' << QStringList({ "Terminal", "Terminal" });
}

void TestQtSelectApplicationDialog::onlyTickedKinds()
{
    QFETCH(bool, applications);
    QFETCH(bool, contacts);
    QFETCH(char, letter);
    QFETCH(QStringList, rows);

    m_dialog->showKinds(applications, contacts);
    m_dialog->filter_by_letter(letter);

    QCOMPARE(visibleRows(), rows);
    // The dialog is never shown in this test, so isVisible would be false for each of its widgets.
    // isHidden tells whether the widget itself was hidden.
    QVERIFY(!list()->isHidden());
    QVERIFY(m_dialog->findChild<QLabel *>("label_no_kinds")->isHidden());
}

// Not an empty list, which would look like a catalogue with nothing in it.
void TestQtSelectApplicationDialog::neitherKindSaysSo()
{
    m_dialog->showKinds(false, false);
    m_dialog->filter_by_letter('A');
    // Needed for the checks below, as a widget is visible only if its window is.
    m_dialog->show();

    QVERIFY(!list()->isVisible());
    QLabel *said = m_dialog->findChild<QLabel *>("label_no_kinds");
    QVERIFY(said->isVisible());
    QVERIFY(said->text().contains(QStringLiteral("Results to consist of")));

    // Ticking one kind has to bring the list back by itself, with no new filter in between.
    m_dialog->showKinds(false, true);
    QVERIFY(list()->isVisible());
    QVERIFY(!said->isVisible());
}

void TestQtSelectApplicationDialog::filterOnEmptyCatalogue()
{
    const QTemporaryDir empty;
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(empty.path()));
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(empty.path()));
    makeChooser();
    // Put back before anything is checked, because a failed check returns at once and would leave
    // the empty folder to the tests that follow.
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(m_apps.path()));
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(m_contacts.path()));

    // No name matches, and the fallback of showing every row has no rows to show either.
    m_dialog->filter_by_letter('A');

    QCOMPARE(list()->count(), 0);
}

void TestQtSelectApplicationDialog::filterByBaseLetter_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<QStringList>("rows");

    // In the order of the files that filterByBaseLetter writes, which have to be changed along
    // with this list.
    const QStringList all = {
        "gitk",          "\u00c9mile", "\u00e9clair",         "\u00d8lberg",
        "\u00c6r\u00f8", "Oslo",       "\u0141\u00f3d\u017a", "\u0418\u0432\u0430\u043d",
        "\u6771\u4eac"
    };
    QTest::newRow("small name under its capital") << 'G' << QStringList({ "gitk" });
    QTest::newRow("accents of either case") << 'E' << QStringList({ "\u00c9mile", "\u00e9clair" });
    // Unicode does not decompose this letter into O and a mark, so stripping accents alone would
    // not file it under O. The same holds for the Polish L below.
    QTest::newRow("stroke") << 'O' << QStringList({ "\u00d8lberg", "Oslo" });
    // A ligature is filed under its first letter, here A, and not under E as well.
    QTest::newRow("ligature") << 'A' << QStringList({ "\u00c6r\u00f8" });
    QTest::newRow("Polish L") << 'L' << QStringList({ "\u0141\u00f3d\u017a" });
    // The Cyrillic capital looks like a mirrored N but must not be filed under it. No name is left
    // for 'N', so every row is shown.
    QTest::newRow("Cyrillic lookalike: no name, every row") << 'N' << all;
    QTest::newRow("no Latin letter but every row") << ' ' << all;
}

// Names as desktops and address books write them, in UTF-8.
void TestQtSelectApplicationDialog::filterByBaseLetter()
{
    QFETCH(char, letter);
    QFETCH(QStringList, rows);
    const QTemporaryDir apps;
    int file = 0;
    // Two names are split after an escape because a hex escape takes in every hex digit that
    // follows: joined up, the c of "clair" and the d before the last letter of the Polish name
    // would become part of it.
    for (const char *name : { "gitk", "\xc3\x89mile",
                              "\xc3\xa9"
                              "clair",
                              "\xc3\x98lberg", "\xc3\x86r\xc3\xb8", "Oslo",
                              "\xc5\x81\xc3\xb3"
                              "d\xc5\xba",
                              "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd", "\xe6\x9d\xb1\xe4\xba\xac" })
        QVERIFY(writeFile(apps.filePath(QStringLiteral("%1.desktop").arg(++file)),
                          QByteArray("Name=") + name + "\n"));
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(apps.path()));
    // This folder does not exist, so no contacts join the nine applications.
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(apps.filePath("none")));
    makeChooser();
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(m_apps.path()));
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(m_contacts.path()));

    m_dialog->filter_by_letter(letter);

    QCOMPARE(visibleRows(), rows);
}

// Files added, changed and removed while the launcher runs show in the next
// chooser, but never change the rows under the user's finger. The phone's
// folder stays flat: a file in a subfolder of it is no application.
void TestQtSelectApplicationDialog::followsItsFoldersOffScreen()
{
    const QTemporaryDir apps;
    const QTemporaryDir contacts;
    QVERIFY(writeFile(apps.filePath("a.desktop"), "Name=Alpha\n"));
    QVERIFY(writeFile(apps.filePath("b.desktop"), "Name=Bravo\n"));
    QVERIFY(writeFile(contacts.filePath("dora.vcf"), card("FN:Dora\r\nTEL:+2\r\n")));
    const auto sharedFixture = useFolders(apps, contacts);
    makeChooser();
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));

    // Four changes while the dialog is shown: an application in a subfolder, a renamed one, a
    // removed one and a contact in a subfolder.
    QVERIFY(writeFile(apps.filePath("sub/c.desktop"), "Name=Charlie\n"));
    QVERIFY(writeFile(apps.filePath("b.desktop"), "Name=Bravissimo\n"));
    QVERIFY(QFile::remove(apps.filePath("a.desktop")));
    QVERIFY(writeFile(contacts.filePath("more/eve.vcf"), card("FN:Eve\r\nTEL:+3\r\n")));
    // Gives the watcher ample time to notice the changes. Without the wait the check below would
    // pass merely because nothing had been noticed yet.
    QTest::qWait(CatalogueWatcher::QuietMs * 4);
    QCOMPARE(visibleRows(), QStringList({ "Alpha", "Bravo", "Dora" }));

    m_dialog->hide();

    // The rebuild comes some time after hiding, hence the repeated try. "Charlie" stays out
    // because the folder of applications is read flat, while "Eve" is found in a subfolder of the
    // contacts.
    QTRY_COMPARE(rowsShownFor(' '), QStringList({ "Bravissimo", "Dora", "Eve" }));
}

// The store's changes wait, as the folders' do, until the chooser is off
// screen; its contacts come after the folder's.
void TestQtSelectApplicationDialog::followsTheContactStoreOffScreen()
{
    const QTemporaryDir apps;
    const QTemporaryDir contacts;
    QVERIFY(writeFile(apps.filePath("a.desktop"), "Name=Alpha\n"));
    QVERIFY(writeFile(contacts.filePath("dora.vcf"), card("FN:Dora\r\nTEL:+2\r\n")));
    const auto sharedFixture = useFolders(apps, contacts);
    DesktopContacts store;
    QVERIFY(!store.add(QStringLiteral("Eve"), { QStringLiteral("+3") }).isEmpty());
    EvolutionContactStore desktop_contacts(store.connection());
    // makeChooser would make a catalogue without the store, so its steps are repeated here, the
    // old dialog again going first. Nothing waits for the first build; the comparison below is
    // repeated until the store's contact has arrived.
    m_dialog.reset();
    m_catalogue = std::make_unique<Catalogue>(&desktop_contacts);
    m_dialog = std::make_unique<QtSelectApplicationDialog>(*m_catalogue);
    QTRY_COMPARE_WITH_TIMEOUT(rowsShownFor(' '), QStringList({ "Alpha", "Dora", "Eve" }),
                              DesktopContacts::Deadline);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));

    QVERIFY(!store.add(QStringLiteral("Fay"), { QStringLiteral("+4") }).isEmpty());
    // Waits until the store object itself holds both contacts. The check after it then shows that
    // the catalogue holds "Fay" back, not that the news is late.
    QTRY_COMPARE_WITH_TIMEOUT(desktop_contacts.contacts().size(), 2, DesktopContacts::Deadline);
    QTest::qWait(CatalogueWatcher::QuietMs * 4);
    // Filtering again while the dialog is on screen must not let the new contact in either.
    QCOMPARE(rowsShownFor(' '), QStringList({ "Alpha", "Dora", "Eve" }));

    m_dialog->hide();

    // The store gives its contacts in the order of their UIDs.
    const auto sorted = [](QStringList rows) {
        // The UIDs of "Eve" and "Fay" are not known beforehand, so neither is their order. Sorting
        // a copy of the rows makes the comparison independent of it.
        rows.sort();
        return rows;
    };
    QTRY_COMPARE(sorted(rowsShownFor(' ')), QStringList({ "Alpha", "Dora", "Eve", "Fay" }));
    // The catalogue was given a pointer to the local store object, which is gone before cleanup
    // runs. So both are destroyed here, while it still exists.
    m_dialog.reset();
    m_catalogue.reset();
}

// A tap says what it chose: an application with the name it shows and its
// command, or a contact with the number to call.
void TestQtSelectApplicationDialog::tap_data()
{
    // The row is an index into AllRows. The command is what an application runs or the number of a
    // contact, and the letter is the one the tap should confirm, with '\0' for none.
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("contact");
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::string>("command");
    QTest::addColumn<char>("letter");

    QTest::newRow("application") << 2 << false << "Bravo" << std::string("bravo") << 'B';
    QTest::newRow("name beyond ASCII") << 4 << false << "Caf\u00e9" << std::string("cafe") << 'C';
    QTest::newRow("Latin-1 namesake")
            << 6 << false << "Caf\u00e9" << std::string("cafe-latin1") << 'C';
    // With no name there is no letter to confirm, but the start is still signalled, with both
    // strings empty.
    QTest::newRow("nameless entry, empty command") << 3 << false << "" << std::string() << '\0';
    QTest::newRow("application named like a contact")
            << 0 << false << "Alpha" << std::string("alpha-app") << 'A';
    // The name is left empty for contacts because the test compares only the number for them.
    QTest::newRow("contact named like an application")
            << 7 << true << "" << std::string("+1") << 'A';
    QTest::newRow("contact named like the terminal")
            << 11 << true << "" << std::string("+333") << 'T';
    QTest::newRow("contact") << 8 << true << "" << std::string("+2") << 'Z';
    QTest::newRow("first Cyrillic name") << 9 << true << "" << std::string("+111") << '\0';
    QTest::newRow("second Cyrillic name") << 10 << true << "" << std::string("+222") << '\0';
}

void TestQtSelectApplicationDialog::tap()
{
    QFETCH(int, row);
    QFETCH(bool, contact);
    QFETCH(QString, name);
    QFETCH(std::string, command);
    QFETCH(char, letter);
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
    QListWidgetItem *item = list()->item(row);
    // The dialog is too low to be sure of showing all twelve rows, and a click below the viewport
    // would miss the item.
    list()->scrollToItem(item);
    QSignalSpy started(m_dialog.get(), &QtSelectApplicationDialog::startApplication);
    QSignalSpy called(m_dialog.get(), &QtSelectApplicationDialog::call_contact);
    QSignalSpy confirmed(m_dialog.get(), &QtSelectApplicationDialog::letter_confirmed);
    int startedBeforeConfirmed = -1;
    // Notes how many starts and calls had been signalled when the letter was confirmed. 0 means
    // the confirmation came first, and -1 that it never came.
    connect(m_dialog.get(), &QtSelectApplicationDialog::letter_confirmed, this,
            [&] { startedBeforeConfirmed = started.count() + called.count(); });

    // Expected for applications only, since QTest fails a test whose expected message does not
    // appear.
    if (!contact)
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^emiting signal with:  \""));
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list()->visualItemRect(item).center());

    QCOMPARE(started.count(), contact ? 0 : 1);
    QCOMPARE(called.count(), contact ? 1 : 0);
    QCOMPARE(confirmed.count(), letter ? 1 : 0);
    if (letter) {
        QCOMPARE(confirmed.at(0).at(0).value<char>(), letter);
        QCOMPARE(startedBeforeConfirmed, 0);
    }
    if (contact) {
        QCOMPARE(called.at(0).at(0).value<std::string>(), command);
        // No start was signalled for a contact, so there is no first entry to read below.
        return;
    }
    QCOMPARE(started.at(0).at(0).toString(), name);
    QCOMPARE(started.at(0).at(1).value<std::string>(), command);
}

void TestQtSelectApplicationDialog::buttons()
{
    QSignalSpy writeAgain(m_dialog.get(), &QtSelectApplicationDialog::write_again);
    QSignalSpy closeMe(m_dialog.get(), &QtSelectApplicationDialog::close_me);

    QTest::mouseClick(m_dialog->findChild<QPushButton *>("button_write"), Qt::LeftButton);
    QCOMPARE(writeAgain.count(), 1);
    QCOMPARE(closeMe.count(), 0);

    // Both counts are checked after each click, so a button wired to the other's signal, or to
    // both, is found out.
    QTest::mouseClick(m_dialog->findChild<QPushButton *>("button_close"), Qt::LeftButton);
    QCOMPARE(writeAgain.count(), 1);
    QCOMPARE(closeMe.count(), 1);
}

ZINTARO_TEST_MAIN(TestQtSelectApplicationDialog)

#include "tst_qtselectapplicationdialog.moc"
