/*
 * Checks the list of launcher entries built from a folder of desktop files and a folder of vCards.
 * Each test fills two fresh temporary folders, which the code under test finds through environment
 * variables, then builds an ApplicationList or calls one of its static lookups and compares the
 * entries' names, paths, commands and numbers. Tests about files that are left out also look into
 * the trace file, so some remove it first. The last test hands one cache and one contact store to
 * two builds in a row, to see that only changed files are read again.
 */
#include "catalogue/applicationlist.h"
#include "catalogue/desktopfilecache.h"
#include "platform/vcardcontactstore.h"

#include "cataloguefixtures.h"
#include "hostilefiles.h"
#include "stdstringtesting.h"
#include "testmain.h"
#include "unprivileged.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

using Names = std::vector<std::string>;

// Short enough to open, too long to reach a file with a long name inside.
constexpr int LongFolderLength = 3950;

using CatalogueFixtures::card;
using CatalogueFixtures::writeFile;

namespace {

// Reduces a list to its labels in list order, so that one comparison covers the number of entries,
// their order and their names. Entries without a name stay in as empty strings.
Names names(const ApplicationList &list)
{
    Names names;
    for (const MaemoDesktopFile &entry : list)
        names.push_back(entry.m_name);
    return names;
}

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test: it supplies the rows for the slot named before the suffix. Because Q_OBJECT
// stands in a .cpp file, the generated .moc must be included at the end of it.
class TestApplicationList : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every test and again before every data row, so no row sees the
    // files of another.
    void init();
    void listsFilesByNameIgnoringCase();
    void listsLinksToFilesOnly();
    void missingFolderListsNothing();
    void fileExists();
    void desktopFileNamesAreFullPaths();
    void unreachableListedFileIsLeftOut();
    void applicationsThenContacts();
    void contactsGiveOneEntryForTheirFirstNumber();
    void contactLabelsAreUtf8Bytes();
    void contactLabelIsOnlyAName_data();
    void contactLabelIsOnlyAName();
    void leftOutOfMenus_data();
    void leftOutOfMenus();
    void unreadableDesktopFile_data();
    void unreadableDesktopFile();
    void emptyFoldersGiveEmptyCatalogue();
    void reportsContactsOnTheDebugChannel();
    void rebuildReadsOnlyWhatChanged();

private:
    QString appsPath(const QString &name) const { return m_apps->filePath(name); }
    QString contactsPath(const QString &name) const { return m_contacts->filePath(name); }
    // The folder as the bytes the file system uses, because the static lookups take and return
    // std::string paths.
    std::string appsFolder() const { return QFile::encodeName(m_apps->path()).toStdString(); }

    // Replaced by init() for each run; assigning the new folder deletes the former one with its
    // contents.
    std::unique_ptr<QTemporaryDir> m_apps;
    std::unique_ptr<QTemporaryDir> m_contacts;
};

void TestApplicationList::init()
{
    m_apps = std::make_unique<QTemporaryDir>();
    m_contacts = std::make_unique<QTemporaryDir>();
    // Must be set before a list is built, since the tests pass no folder to ApplicationList's
    // constructor.
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(m_apps->path()));
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(m_contacts->path()));
}

void TestApplicationList::listsFilesByNameIgnoringCase()
{
    // Written out of order and in mixed case. Sorted by bytes, README would come before b.desktop,
    // as capitals precede small letters; ignoring case puts it last.
    QVERIFY(writeFile(appsPath("b.desktop"), "Name=Bravo\n"));
    QVERIFY(writeFile(appsPath("A.desktop"), "Name=Alpha\n"));
    // The listing does not filter by suffix: c.txt and README are both expected, while the hidden
    // file and the one in the subfolder are not.
    QVERIFY(writeFile(appsPath("c.txt"), "Name=Charlie\n"));
    QVERIFY(writeFile(appsPath("README"), ""));
    QVERIFY(writeFile(appsPath(".hidden.desktop"), "Name=Hidden\n"));
    QVERIFY(writeFile(appsPath("sub/inner.desktop"), "Name=Inner\n"));

    QCOMPARE(ApplicationList::GetFilenamesInFolder(appsFolder()),
             Names({ "A.desktop", "b.desktop", "c.txt", "README" }));
}

void TestApplicationList::listsLinksToFilesOnly()
{
    // The targets lie outside the applications folder, so that only the links themselves can be
    // listed.
    QTemporaryDir elsewhere;
    QVERIFY(writeFile(elsewhere.filePath("target.desktop"), "Name=Linked\n"));
    QVERIFY(HostileFiles::makeLink(elsewhere.filePath("target.desktop"), appsPath("link.desktop")));
    // missing.desktop is never created, which leaves this link pointing at nothing.
    QVERIFY(HostileFiles::makeLink(elsewhere.filePath("missing.desktop"),
                                   appsPath("dangling.desktop")));
    QVERIFY(HostileFiles::makeLinkToPipe(appsPath("pipe.desktop")));
    QVERIFY(HostileFiles::makeLink(elsewhere.path(), appsPath("folder.desktop")));

    // The listing gives the link's own name, whereas the entry takes its label from the file the
    // link leads to.
    QCOMPARE(ApplicationList::GetFilenamesInFolder(appsFolder()), Names({ "link.desktop" }));
    QCOMPARE(names(ApplicationList()), Names({ "Linked" }));
}

void TestApplicationList::missingFolderListsNothing()
{
    // A folder that does not exist gives an empty list rather than an error.
    QCOMPARE(ApplicationList::GetFilenamesInFolder(appsFolder() + "/missing"), Names());
}

void TestApplicationList::fileExists()
{
    QVERIFY(writeFile(appsPath("a.desktop"), ""));

    QVERIFY(ApplicationList::FileExists(appsFolder() + "/a.desktop"));
    // A folder counts as existing too, so a true result does not mean that the path can be read as
    // a file.
    QVERIFY(ApplicationList::FileExists(appsFolder()));
    QVERIFY(!ApplicationList::FileExists(appsFolder() + "/b.desktop"));
}

void TestApplicationList::desktopFileNamesAreFullPaths()
{
    // Created in reverse, so that the expected order comes from the listing and not from the order
    // of creation.
    QVERIFY(writeFile(appsPath("b.desktop"), ""));
    QVERIFY(writeFile(appsPath("a.desktop"), ""));

    QCOMPARE(ApplicationList::GetInstalledAppsDesktopFileNames(),
             Names({ appsFolder() + "/a.desktop", appsFolder() + "/b.desktop" }));
}

// A listed file whose path cannot be reached when it is checked (as when a
// package is removed meanwhile) is traced and left out instead of stopping
// the launcher. Here the folder is listed, but the file's full path is
// longer than the system accepts.
void TestApplicationList::unreachableListedFileIsLeftOut()
{
    // The working folder is kept so that it can be restored; the long names below are reached by
    // relative paths from inside the deep folder.
    const QString root = QDir::currentPath();
    QString folder = m_apps->path();
    // Nests folders with names of 200 letters, because a single name may hold only 255 bytes on
    // common Linux file systems. From a start of 20 characters, 19 rounds of 201 give 3839, and
    // another would pass 3950.
    while (folder.size() + 201 <= LongFolderLength)
        folder += '/' + QString(200, 'd');
    // Fills up to exactly LongFolderLength. After 3839 characters that is a slash and 110 letters,
    // 3950 in all.
    folder += '/' + QString(LongFolderLength - folder.size() - 1, 'e');
    // The name has 248 characters, allowed by itself, but the full path has 3950 + 1 + 248 = 4199,
    // beyond Linux's limit of 4096. The path of a.desktop has only 3960 and still works.
    const QString unreachable = QString(240, 'z') + ".desktop";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QDir::setCurrent(folder));
    QVERIFY(writeFile("a.desktop", "Name=Alpha\n"));
    QVERIFY(writeFile(unreachable, "Name=Unreachable\n"));
    QVERIFY(QDir::setCurrent(root));
    // Removes the messages of earlier tests, so that the one found below comes from the lookups
    // made here.
    QFile::remove(TestFiles::traceFile());
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(folder));
    const std::string prefix = QFile::encodeName(folder + '/').toStdString();

    // The plain listing still holds both names. Only the step that turns names into full paths
    // drops the unreachable one.
    QCOMPARE(ApplicationList::GetInstalledAppsNames(),
             Names({ "a.desktop", unreachable.toStdString() }));
    QCOMPARE(ApplicationList::GetInstalledAppsDesktopFileNames(), Names({ prefix + "a.desktop" }));
    QCOMPARE(names(ApplicationList()), Names({ "Alpha" }));
    QFile trace(TestFiles::traceFile());
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QVERIFY(trace.readAll().contains("TRACE 'v[i]' line"));

    // The file can be removed only by its short name from within its folder, since its full path
    // is refused. This has to happen before the temporary folder is deleted.
    QVERIFY(QDir::setCurrent(folder));
    QVERIFY(QFile::remove(unreachable));
    QVERIFY(QDir::setCurrent(root));
}

void TestApplicationList::applicationsThenContacts()
{
    QVERIFY(writeFile(appsPath("b.desktop"), "Name=Bravo\nExec=bravo\n"));
    QVERIFY(writeFile(appsPath("A.desktop"), "Name=Alpha\nExec=alpha\n"));
    // Has no Name key: it still becomes an entry, with an empty label.
    QVERIFY(writeFile(appsPath("c.desktop"), "Icon=charlie\n"));
    QVERIFY(writeFile(contactsPath("people.vcf"),
                      card("FN:Alpha\r\nTEL:+1\r\n") + card("FN:Dora\r\nTEL:+2\r\n")));

    const ApplicationList list;

    // The contact Alpha stays beside the application Alpha; equal labels are not merged across the
    // two kinds.
    QCOMPARE(names(list), Names({ "Alpha", "Bravo", "", "Alpha", "Dora" }));
    QCOMPARE(list.at(0).m_filename, appsFolder() + "/A.desktop");
    QCOMPARE(list.at(0).m_exec, std::string("alpha"));
    QCOMPARE(list.at(2).m_filename, appsFolder() + "/c.desktop");
    // A contact has no desktop file, so its m_filename holds its label instead of a path.
    QCOMPARE(list.at(4).m_filename, std::string("Dora"));
    QCOMPARE(list.at(4).m_number, std::string("+2"));
}

void TestApplicationList::contactsGiveOneEntryForTheirFirstNumber()
{
    QVERIFY(writeFile(contactsPath("1.vcf"),
                      card("FN:Three\r\nTEL:+31\r\nTEL:+32\r\nTEL:+33\r\n")));
    // Without a TEL line there is nothing to call, so this card must give no entry.
    QVERIFY(writeFile(contactsPath("2.vcf"), card("FN:None\r\nEMAIL:none@example.org\r\n")));
    // Lies in a subfolder, which is searched for contacts, unlike subfolders of the applications
    // folder. Both cards share a name and must stay two entries, each with its own number.
    QVERIFY(writeFile(contactsPath("3/twins.vcf"),
                      card("FN:Sam\r\nTEL:+41\r\n") + card("FN:Sam\r\nTEL:+42\r\n")));

    const ApplicationList list;

    QCOMPARE(names(list), Names({ "Three", "Sam", "Sam" }));
    QCOMPARE(list.at(0).m_number, std::string("+31"));
    QCOMPARE(list.at(1).m_number, std::string("+41"));
    QCOMPARE(list.at(2).m_number, std::string("+42"));
}

// As the address book holds them, in any language.
void TestApplicationList::contactLabelsAreUtf8Bytes()
{
    // The literal is split before the 6 because a hexadecimal escape takes in every hex digit that
    // follows; joined up, the 6 would become part of the escape.
    QVERIFY(writeFile(contactsPath("people.vcf"),
                      card("FN:Zo\xc3\xab\r\nTEL:+5\xc2\xa0"
                           "6\r\n")
                              + card("FN:\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\r\nTEL:+111\r\n")
                              + card("FN:\xe5\xbc\xa0\xe4\xbc\x9f\r\nTEL:+222\r\n")));

    const ApplicationList list;

    QCOMPARE(names(list),
             Names({ "Zo\xc3\xab", "\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd",
                     "\xe5\xbc\xa0\xe4\xbc\x9f" }));
    // The two bytes between 5 and 6 must come out unchanged: the number is not tidied up when the
    // entry is made.
    QCOMPARE(list.at(0).m_number,
             std::string("+5\xc2\xa0"
                         "6"));
    QCOMPARE(list.at(1).m_number, std::string("+111"));
}

void TestApplicationList::contactLabelIsOnlyAName_data()
{
    // Each label is also the path of something that exists when the test runs: a file by its full
    // and by its relative path, and two folders.
    QTest::addColumn<QString>("label");

    QTest::newRow("path of a desktop file") << QDir::current().absoluteFilePath("mum.desktop");
    QTest::newRow("relative path") << QStringLiteral("mum.desktop");
    QTest::newRow("working folder") << QStringLiteral(".");
    QTest::newRow("root folder") << QStringLiteral("/");
}

// The desktop file would make the contact a row "Mum" that runs its command.
void TestApplicationList::contactLabelIsOnlyAName()
{
    QFETCH(QString, label);
    // Goes into the working folder, not the applications folder, so it could enter the list only
    // if the contact's label were opened as a path.
    QVERIFY(writeFile("mum.desktop", "Name=Mum\nExec=/usr/bin/false\n"));
    QVERIFY(writeFile(contactsPath("card.vcf"), card("FN:" + label.toUtf8() + "\r\nTEL:+44\r\n")));
    const std::string bytes = label.toStdString();

    const ApplicationList list;

    // A single entry with the label unchanged shows that the label was neither replaced by "Mum"
    // nor joined by a second row.
    QCOMPARE(names(list), Names({ bytes }));
    QCOMPARE(list.at(0).m_filename, bytes);
    QCOMPARE(list.at(0).m_number, std::string("+44"));
}

void TestApplicationList::leftOutOfMenus_data()
{
    QTest::addColumn<QByteArray>("content");
    // An empty reason marks a row whose file must be listed; any other text must appear in the
    // trace.
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("not to be displayed")
            << QByteArray("[Desktop Entry]\nName=Helper\nNoDisplay=true\n")
            << QByteArray("NoDisplay=true");
    QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nName=Gone\nHidden=true\n")
                            << QByteArray("Hidden=true");
    QTest::newRow("program not installed")
            << QByteArray("[Desktop Entry]\nName=Absent\nTryExec=/nonexistent/zintaro-absent\n")
            << QByteArray("TryExec names no installed program");
    QTest::newRow("program not on the path")
            << QByteArray("[Desktop Entry]\nName=Absent\nTryExec=zintaro-absent-program\n")
            << QByteArray("TryExec names no installed program");
    // Keys that stand before any group header count as well, so NoDisplay hides this file too.
    QTest::newRow("phone file without groups")
            << QByteArray("Name=Helper\nNoDisplay=true\n") << QByteArray("NoDisplay=true");
    QTest::newRow("displayed") << QByteArray("[Desktop Entry]\nName=Shown\nNoDisplay=false\n")
                               << QByteArray();
    // A TryExec without a slash is searched for on the PATH, where sh is found.
    QTest::newRow("program on the path")
            << QByteArray("[Desktop Entry]\nName=Shell\nTryExec=sh\n") << QByteArray();
    QTest::newRow("program by its path")
            << QByteArray("[Desktop Entry]\nName=Shell\nTryExec=/bin/sh\n") << QByteArray();
    // Keys in a later group belong to the action, not to the entry, so the file stays listed.
    QTest::newRow("only an action not displayed") << QByteArray(
            "[Desktop Entry]\nName=Shown\n[Desktop Action A]\nNoDisplay=true\nHidden=true\n")
                                                  << QByteArray();
    // Written on Windows or by hand: the line end is no part of the value.
    QTest::newRow("CRLF, not to be displayed")
            << QByteArray("[Desktop Entry]\r\nName=Helper\r\nNoDisplay=true\r\n")
            << QByteArray("NoDisplay=true");
    QTest::newRow("CRLF, hidden") << QByteArray("[Desktop Entry]\r\nName=Gone\r\nHidden=true\r\n")
                                  << QByteArray("Hidden=true");
    // If the carriage return stayed in the value, the program looked for would be "/bin/sh\r",
    // which does not exist, and the entry would wrongly vanish.
    QTest::newRow("CRLF, program by its path")
            << QByteArray("[Desktop Entry]\r\nName=Shell\r\nTryExec=/bin/sh\r\n") << QByteArray();
    QTest::newRow("CRLF, program on the path")
            << QByteArray("[Desktop Entry]\r\nName=Shell\r\nTryExec=sh\r\n") << QByteArray();
}

void TestApplicationList::leftOutOfMenus()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, reason);
    QVERIFY(writeFile(appsPath("a.desktop"), "Name=Alpha\n"));
    QVERIFY(writeFile(appsPath("m.desktop"), content));
    // The trace has to start empty, or a message from an earlier row would make a listed file look
    // left out.
    QFile::remove(TestFiles::traceFile());

    const Names listed = names(ApplicationList());

    // a.desktop is always listed, so two entries mean that m.desktop was kept and one that it was
    // left out.
    QCOMPARE(listed.size(), std::size_t(reason.isEmpty() ? 2 : 1));
    const QByteArray trace = TestFiles::readFile(TestFiles::traceFile());
    // The message must be there exactly when the file is left out; a listed file must not leave
    // one.
    QCOMPARE(trace.contains("AL-2"), !reason.isEmpty());
    // For listed files the reason is empty, and an empty text is contained in any trace, so the
    // check then holds by itself.
    QVERIFY(trace.contains(reason));
}

void TestApplicationList::unreadableDesktopFile_data()
{
    // An empty target keeps the plain file without permissions; otherwise the file is replaced by
    // a link to the target.
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("reason");

    QTest::newRow("no read permission") << QString() << QByteArray("cannot be opened");
    // This file can be opened by its own process, but reading from its start fails, which
    // exercises the error after opening. No wording is expected, only the message and the path.
    QTest::newRow("read error") << QStringLiteral("/proc/self/mem") << QByteArray();
}

// Left out with a trace, as a vanished file is, and never a call entry named
// after its path.
void TestApplicationList::unreadableDesktopFile()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, reason);
    QVERIFY(writeFile(appsPath("a.desktop"), "Name=Alpha\n"));
    QVERIFY(writeFile(appsPath("m.desktop"), "Name=Secret\nExec=secret\n"));
    QVERIFY(QFile::setPermissions(appsPath("m.desktop"), QFileDevice::Permissions()));
    if (!target.isEmpty()) {
        QVERIFY(QFile::remove(appsPath("m.desktop")));
        QVERIFY(HostileFiles::makeLink(target, appsPath("m.desktop")));
    }
    // QTemporaryDir lets only its owner in, so both folders are opened up before the rights are
    // given up.
    Unprivileged::openToEveryone(m_apps->path());
    Unprivileged::openToEveryone(m_contacts->path());

    // Stays in force to the end of the function, so it must come after all the preparation. A
    // superuser could read the file in spite of its missing permissions.
    const Unprivileged unprivileged;
    const Names listed = names(ApplicationList());

    QCOMPARE(listed, Names({ "Alpha" }));
    const QByteArray trace = TestFiles::readFile(TestFiles::traceFile());
    QVERIFY(trace.contains("AL-1"));
    // The path contains the name of this row's own temporary folder, so a message about an earlier
    // row's file cannot match.
    QVERIFY(trace.contains(QFile::encodeName(appsPath("m.desktop"))));
    QVERIFY(trace.contains(reason));
}

void TestApplicationList::emptyFoldersGiveEmptyCatalogue()
{
    QVERIFY(ApplicationList().empty());
}

// The messages tell how much there is, never what: no name, no number; and
// however many contacts there are, they count them in two lines.
void TestApplicationList::reportsContactsOnTheDebugChannel()
{
    QVERIFY(writeFile(contactsPath("1.vcf"), card("FN:Dora\r\nTEL:+2\r\n")));
    QVERIFY(writeFile(contactsPath("2.vcf"), card("FN:Edda\r\n")));
    // Static because the handler below must convert to a plain function pointer and so cannot
    // capture a local variable. It outlives the call, hence the clear().
    static QStringList messages;
    messages.clear();
    const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext &,
                                      const QString &message) { messages += message; });

    const ApplicationList list;

    // Restored before the comparisons: a failing QCOMPARE returns at once and would otherwise
    // leave the handler in place for later tests.
    qInstallMessageHandler(previous);
    // Two cards are read, but only Dora has a number, which gives one entry and the counts 2, 1
    // and 1 in the messages.
    QCOMPARE(list.size(), std::size_t(1));
    QCOMPARE(
            messages,
            QStringList(
                    { QStringLiteral("----> Size of contacts: 2 in \"%1\"").arg(m_contacts->path()),
                      "Creating: 1 with the first of their numbers; 1 without a number" }));
}

// A rebuild given what the builds before it read reads again only the files
// that changed, and still gives what a build from nothing gives.
void TestApplicationList::rebuildReadsOnlyWhatChanged()
{
    QVERIFY(writeFile(appsPath("a.desktop"), "Name=Alpha\n"));
    QVERIFY(writeFile(appsPath("b.desktop"), "Name=Bravo\n"));
    QVERIFY(writeFile(appsPath("c.desktop"), "Name=Charlie\n"));
    QVERIFY(writeFile(contactsPath("dora.vcf"), card("FN:Dora\r\nTEL:+2\r\n")));
    QVERIFY(writeFile(contactsPath("eve.vcf"), card("FN:Eve\r\nTEL:+3\r\n")));
    // Both must outlive the two builds, as they carry what the first one read over to the second.
    DesktopFileCache desktop_files;
    VCardContactStore contacts;
    QCOMPARE(names(ApplicationList(desktop_files, contacts)),
             Names({ "Alpha", "Bravo", "Charlie", "Dora", "Eve" }));
    QCOMPARE(desktop_files.readCount(), 3);

    // Changed so that it has to be read again and then drops out of the list.
    QVERIFY(writeFile(appsPath("b.desktop"), "Name=Bravo\nNoDisplay=true\n"));
    QVERIFY(writeFile(appsPath("d.desktop"), "Name=Delta\n"));
    QVERIFY(QFile::remove(appsPath("c.desktop")));
    // Eve becomes Eva, so the file keeps its size; the change must be noticed by something other
    // than the length.
    QVERIFY(writeFile(contactsPath("eve.vcf"), card("FN:Eva\r\nTEL:+3\r\n")));
    QVERIFY(writeFile(contactsPath("fay.vcf"), card("FN:Fay\r\nTEL:+4\r\n")));
    QVERIFY(QFile::remove(contactsPath("dora.vcf")));
    const Names rebuilt = names(ApplicationList(desktop_files, contacts));

    QCOMPARE(rebuilt, Names({ "Alpha", "Delta", "Eva", "Fay" }));
    // The list built without the cache must agree, or the cache would be serving stale entries.
    QCOMPARE(rebuilt, names(ApplicationList()));
    // Three reads at first, then b.desktop and the new d.desktop make five. The unchanged
    // a.desktop and the removed c.desktop add nothing, and contacts are not counted here.
    QCOMPARE(desktop_files.readCount(), 5);
}

ZINTARO_TEST_MAIN(TestApplicationList)

#include "tst_applicationlist.moc"
