/*
 * Checks which desktop file is picked for tel: addresses when mimeapps.list files, MimeType lines
 * and the environment disagree. Each data row holds a map from relative path to content, a desktop
 * name and the expected file. The lookup writes the map to disk through writeTree, which also
 * points the XDG variables at that tree, and then runs one search over it. A program named calls
 * has to be on the PATH first, since entries whose program is not installed are expected to be
 * passed over. Rows share the disk tree and the process environment, so writeTree clears the one
 * and sets the other anew for each row.
 */
#include "catalogue/desktopfilecache.h"
#include "catalogue/schemehandlersearch.h"
#include "platform/xdgapplicationfolders.h"

#include "testfiles.h"
#include "testmain.h"

#include <QMap>

using Files = QMap<QString, QByteArray>;

namespace {

// The IDs go in as they are, so a row decides itself whether the list ends in a semicolon; "lists
// in the data folders" leaves it out on purpose.
QByteArray defaults(const QByteArray &ids)
{
    return "[Default Applications]\nx-scheme-handler/tel=" + ids + "\n";
}

QByteArray added(const QByteArray &ids)
{
    return "[Added Associations]\nx-scheme-handler/tel=" + ids + "\n";
}

QByteArray removed(const QByteArray &ids)
{
    return "[Removed Associations]\nx-scheme-handler/tel=" + ids + "\n";
}

// Lines in more land in the same group, after Exec, and must bring their own line ends.
QByteArray application(const QByteArray &exec, const QByteArray &more = QByteArray())
{
    return "[Desktop Entry]\nType=Application\nName=Dialer\nExec=" + exec + "\n" + more;
}

// The line end belongs to the value, so that another key can be appended directly, as in TelType +
// "Hidden=true\n".
const QByteArray TelType = "MimeType=x-scheme-handler/tel;\n";
const QByteArray Calls = application("calls %u");

// One folder of each kind, two where the variable lists several.
const QMap<QByteArray, QByteArray> Folders = {
    { "XDG_CONFIG_HOME", "config-home" },
    { "XDG_CONFIG_DIRS", "config-a:config-b" },
    { "XDG_DATA_HOME", "data-home" },
    { "XDG_DATA_DIRS", "data-a:data-b" },
};

// Absolute, because the XDG base directory rules have relative paths in these variables ignored.
// It is worked out from the current folder at each call, so that folder must not change between
// writing a tree and comparing the result.
QString root()
{
    return QDir::current().absoluteFilePath(QStringLiteral("xdg"));
}

bool writeTree(const Files &files)
{
    // Without this, a desktop file or list of an earlier row would still be found and could win in
    // a later one.
    QDir(root()).removeRecursively();
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!TestFiles::writeFile(root() + QLatin1Char('/') + file.key(), file.value()))
            return false;
    }
    // All four variables are set for every row, also where the row has no file in a folder, so
    // that the lists and applications of the machine running the test stay out. XDG_DATA_DIRS, for
    // example, becomes the root followed by /data-a, a colon, and the root followed by /data-b.
    for (auto folder = Folders.cbegin(); folder != Folders.cend(); ++folder) {
        QStringList paths;
        for (const QByteArray &name : folder.value().split(':'))
            paths << root() + QLatin1Char('/') + QString::fromLatin1(name);
        qputenv(folder.key().constData(), paths.join(QLatin1Char(':')).toLocal8Bit());
    }
    return true;
}

} // namespace

// The tel: handler chosen as the XDG rules say, among the desktop files the
// catalogue reads: the dialer "calls" is installed, in a folder of the
// search path.
class TestSchemeHandlerSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void lookup_data();
    void lookup();
};

// Runs once before all rows. The script needs the execute permission to count as an installed
// program; its content does not matter to the rows, which only look handlers up.
void TestSchemeHandlerSearch::initTestCase()
{
    const QString bin = QDir::current().absoluteFilePath(QStringLiteral("bin"));
    QVERIFY(TestFiles::writeFile(bin + QStringLiteral("/calls"), "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(bin + QStringLiteral("/calls"),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // The folder goes in front, so that this calls is met before one of the system's, and the rest
    // of the PATH stays usable.
    qputenv("PATH", QFile::encodeName(bin) + ':' + qgetenv("PATH"));
}

void TestSchemeHandlerSearch::cleanup()
{
    qunsetenv("XDG_CURRENT_DESKTOP");
}

// Paths in files and found are relative to root(). An empty found means that no handler may be
// chosen, and an empty desktop leaves XDG_CURRENT_DESKTOP empty.
void TestSchemeHandlerSearch::lookup_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("found");

    QTest::newRow("default in the user's list")
            << Files { { "config-home/mimeapps.list", defaults("calls.desktop;") },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << "data-a/applications/calls.desktop";
    // The chosen entry lies in data-b, the later data folder, so the rank of the list naming an
    // application decides and not the place of its desktop file.
    QTest::newRow("user's list before the system's")
            << Files { { "config-b/mimeapps.list", defaults("calls.desktop;") },
                       { "config-home/mimeapps.list", defaults("own.desktop;") },
                       { "data-a/applications/calls.desktop", Calls },
                       { "data-b/applications/own.desktop", Calls } }
            << QString() << "data-b/applications/own.desktop";
    QTest::newRow("config folders in their order")
            << Files { { "config-b/mimeapps.list", defaults("calls.desktop;") },
                       { "config-a/mimeapps.list", defaults("own.desktop;") },
                       { "data-a/applications/calls.desktop", Calls },
                       { "data-a/applications/own.desktop", Calls } }
            << QString() << "data-a/applications/own.desktop";
    QTest::newRow("lists in the data folders")
            << Files { { "data-b/applications/mimeapps.list", defaults("calls.desktop") },
                       { "data-b/applications/calls.desktop", Calls } }
            << QString() << "data-b/applications/calls.desktop";
    // No file exists for gone.desktop. The search has to go on within the same list instead of
    // giving up at its first ID.
    QTest::newRow("not installed: the next one named")
            << Files { { "config-home/mimeapps.list", defaults("gone.desktop;calls.desktop;") },
                       { "data-home/applications/calls.desktop", Calls } }
            << QString() << "data-home/applications/calls.desktop";
    // Here the file exists but has no Exec line, so finding a desktop file for the ID is not
    // enough to accept it.
    QTest::newRow("without a command: the next one named")
            << Files { { "config-home/mimeapps.list", defaults("mute.desktop;calls.desktop;") },
                       { "data-a/applications/mute.desktop", "[Desktop Entry]\nName=Mute\n" },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << "data-a/applications/calls.desktop";
    // The name before -mimeapps.list is the desktop's name in lower case: Phosh in the variable
    // matches phosh-mimeapps.list. The variable may hold several names separated by colons.
    QTest::newRow("the desktop's own list first")
            << Files { { "config-home/mimeapps.list", defaults("calls.desktop;") },
                       { "config-home/phosh-mimeapps.list", defaults("own.desktop;") },
                       { "data-a/applications/calls.desktop", Calls },
                       { "data-a/applications/own.desktop", Calls } }
            << "Phosh:GNOME"
            << "data-a/applications/own.desktop";
    QTest::newRow("another desktop's list is not read")
            << Files { { "config-home/mimeapps.list", defaults("calls.desktop;") },
                       { "config-home/kde-mimeapps.list", defaults("own.desktop;") },
                       { "data-a/applications/calls.desktop", Calls },
                       { "data-a/applications/own.desktop", Calls } }
            << "GNOME"
            << "data-a/applications/calls.desktop";
    // Two passes are needed, not one walk over the lists: the association stands in the list of
    // highest rank and the default in the one of lowest, yet the default wins.
    QTest::newRow("a default anywhere before any association")
            << Files { { "config-home/mimeapps.list", added("own.desktop;") },
                       { "data-b/applications/mimeapps.list", defaults("calls.desktop;") },
                       { "data-a/applications/calls.desktop", Calls },
                       { "data-a/applications/own.desktop", Calls } }
            << QString() << "data-a/applications/calls.desktop";
    QTest::newRow("an added association")
            << Files { { "config-home/mimeapps.list", added("calls.desktop;") },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << "data-a/applications/calls.desktop";
    // An ID is the path below the applications folder with each slash turned into a dash, so
    // kde/dialer.desktop is asked for as kde-dialer.desktop.
    QTest::newRow("desktop file ID of a subfolder")
            << Files { { "config-home/mimeapps.list", defaults("kde-dialer.desktop;") },
                       { "data-a/applications/kde/dialer.desktop", Calls } }
            << QString() << "data-a/applications/kde/dialer.desktop";
    // The copy in data-home owns the ID even though it is hidden. Falling through to data-a would
    // bring back an application the user has taken away.
    QTest::newRow("the user's hidden copy hides the system's") << Files {
        { "config-home/mimeapps.list", defaults("calls.desktop;") },
        { "data-home/applications/calls.desktop", application("calls %u", "Hidden=true\n") },
        { "data-a/applications/calls.desktop", Calls }
    } << QString() << QString();
    // Blanks before the key, around the equals sign and after the value are dropped, as is the
    // carriage return of a Windows line end.
    QTest::newRow("spaces around the key")
            << Files { { "config-home/mimeapps.list",
                         "[Default Applications]\r\n x-scheme-handler/tel = calls.desktop \r\n" },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << "data-a/applications/calls.desktop";
    // The key is the right one but stands in a group that names no handlers; calls.desktop has no
    // MimeType line either, so nothing else can bring it in.
    QTest::newRow("another group")
            << Files { { "config-home/mimeapps.list",
                         "[Removed Associations]\nx-scheme-handler/tel=calls.desktop;\n" },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << QString();
    // Guards against matching by prefix: telx begins with tel but is a different scheme.
    QTest::newRow("another scheme")
            << Files { { "config-home/mimeapps.list",
                         "[Default Applications]\nx-scheme-handler/telx=calls.desktop;\n" },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << QString();
    QTest::newRow("no list") << Files { { "data-a/applications/calls.desktop", Calls } }
                             << QString() << QString();
    // The wanted type is the second in the line, so the whole list has to be looked through, not
    // just its start.
    QTest::newRow("declared by its MimeType line alone") << Files {
        { "data-a/applications/org.gnome.Calls.desktop",
          application("calls %u", "MimeType=x-scheme-handler/sip;x-scheme-handler/tel;\n") }
    } << QString() << "data-a/applications/org.gnome.Calls.desktop";
    // The names are chosen against the folder order: a-dialer sorts before z-dialer, but data-home
    // comes before data-b.
    QTest::newRow("declarations in the order of the data folders") << Files {
        { "data-b/applications/a-dialer.desktop", application("calls %u", TelType) },
        { "data-home/applications/z-dialer.desktop", application("calls %u", TelType) }
    } << QString() << "data-home/applications/z-dialer.desktop";
    // The order in which a file system lists a folder is not fixed, so sorting by ID is what makes
    // the choice the same on each machine.
    QTest::newRow("within a data folder by desktop file ID")
            << Files { { "data-a/applications/zz.desktop", application("calls %u", TelType) },
                       { "data-a/applications/aa.desktop", application("calls %u", TelType) } }
            << QString() << "data-a/applications/aa.desktop";
    // The application own.desktop declares no type at all; being named in the lists is enough, and
    // it outranks the declaration although config-b is the later config folder.
    QTest::newRow("a default before a declaration")
            << Files { { "config-b/mimeapps.list", defaults("own.desktop;") },
                       { "data-a/applications/calls.desktop", application("calls %u", TelType) },
                       { "data-a/applications/own.desktop", Calls } }
            << QString() << "data-a/applications/own.desktop";
    QTest::newRow("an added association before a declaration")
            << Files { { "config-b/mimeapps.list", added("own.desktop;") },
                       { "data-a/applications/calls.desktop", application("calls %u", TelType) },
                       { "data-a/applications/own.desktop", Calls } }
            << QString() << "data-a/applications/own.desktop";
    // A removal takes away the MimeType declaration of that one ID and leaves other applications
    // alone.
    QTest::newRow("a removed declaration: the next one")
            << Files { { "config-home/mimeapps.list", removed("calls.desktop;") },
                       { "data-a/applications/calls.desktop", application("calls %u", TelType) },
                       { "data-b/applications/other.desktop", application("calls %u", TelType) } }
            << QString() << "data-b/applications/other.desktop";
    // A removal also reaches defaults in lists of lower rank: config-home comes before data-a, so
    // both the default and the declaration of calls.desktop are gone.
    QTest::newRow("removed by the user, the system's default too")
            << Files { { "config-home/mimeapps.list", removed("calls.desktop;") },
                       { "data-a/applications/mimeapps.list", defaults("calls.desktop;") },
                       { "data-a/applications/calls.desktop", application("calls %u", TelType) } }
            << QString() << QString();
    // The reverse of the row before: config-a ranks below config-home, and a removal does not
    // reach upwards.
    QTest::newRow("removed by the system, the user's default holds")
            << Files { { "config-home/mimeapps.list", defaults("calls.desktop;") },
                       { "config-a/mimeapps.list", removed("calls.desktop;") },
                       { "data-a/applications/calls.desktop", application("calls %u", TelType) } }
            << QString() << "data-a/applications/calls.desktop";
    // Only defaults count in a list named after a desktop. The same group in the plain
    // mimeapps.list would be followed, as "an added association" shows.
    QTest::newRow("a desktop's own list adds nothing")
            << Files { { "config-home/phosh-mimeapps.list", added("calls.desktop;") },
                       { "data-a/applications/calls.desktop", Calls } }
            << "Phosh" << QString();
    // Unlike the earlier hidden copy, the other application has an ID of its own and is therefore
    // still open to choice.
    QTest::newRow("hidden: the next one")
            << Files { { "data-home/applications/calls.desktop",
                         application("calls %u", TelType + "Hidden=true\n") },
                       { "data-a/applications/other.desktop", application("calls %u", TelType) } }
            << QString() << "data-a/applications/other.desktop";
    // Exec names an installed program here, so TryExec alone rules the entry out.
    QTest::newRow("TryExec not installed: the next one")
            << Files { { "data-home/applications/calls.desktop",
                         application("calls %u", TelType + "TryExec=no-such-dialer\n") },
                       { "data-a/applications/other.desktop", application("calls %u", TelType) } }
            << QString() << "data-a/applications/other.desktop";
    // The fallback crosses from one source to the next: the only default cannot be run, and the
    // search goes on to the declarations.
    QTest::newRow("program not installed: the next one")
            << Files { { "config-home/mimeapps.list", defaults("gone.desktop;") },
                       { "data-home/applications/gone.desktop", application("no-such-dialer %u") },
                       { "data-a/applications/other.desktop", application("calls %u", TelType) } }
            << QString() << "data-a/applications/other.desktop";
    // With %u as the whole command, the address itself would become the program to start. The
    // entry is refused both as a default and by its declaration.
    QTest::newRow("no program but the address")
            << Files { { "config-home/mimeapps.list", defaults("bare.desktop;") },
                       { "data-home/applications/bare.desktop", application("%u", TelType) } }
            << QString() << QString();
    // Joined to data-a/applications, this ID would resolve to outside/evil.desktop below the root,
    // a file that exists. An empty result therefore shows that IDs are not simply used as paths.
    QTest::newRow("an ID leading out of every applications folder")
            << Files { { "config-home/mimeapps.list", defaults("../../outside/evil.desktop;") },
                       { "outside/evil.desktop", Calls } }
            << QString() << QString();
    // The file is there, but its ID is kde-dialer.desktop; the form with the slash must not match
    // even though it would work as a path.
    QTest::newRow("an ID written as a path below the folder")
            << Files { { "config-home/mimeapps.list", defaults("kde/dialer.desktop;") },
                       { "data-a/applications/kde/dialer.desktop", Calls } }
            << QString() << QString();
}

void TestSchemeHandlerSearch::lookup()
{
    QFETCH(Files, files);
    QFETCH(QString, desktop);
    QFETCH(QString, found);
    QVERIFY(writeTree(files));
    // Tree and variables have to be in place before the folders are asked for and the search
    // starts.
    qputenv("XDG_CURRENT_DESKTOP", desktop.toLocal8Bit());

    // A new cache for each row, so that no desktop file read from an earlier tree is carried over.
    DesktopFileCache desktop_files;
    const SchemeHandler handler =
            SchemeHandlerSearch(QStringLiteral("tel"), XdgApplicationFolders::xdgFolders())
                    .find(desktop_files);

    // Both results are compared, so a handler that reports nothing found must also give an empty
    // path.
    QCOMPARE(handler.isFound(), !found.isEmpty());
    QCOMPARE(handler.desktopFile(),
             found.isEmpty() ? QString() : root() + QLatin1Char('/') + found);
}

ZINTARO_TEST_MAIN(TestSchemeHandlerSearch)

#include "tst_schemehandlersearch.moc"
