/*
 * Builds the application list from real desktop files under a temporary root and checks which
 * entries appear, in what order, under which name and from which file. A row describes its files
 * as text, along with the desktop and the locale variables. init() points the XDG variables at the
 * root, applications() writes the files, sets the row's environment and only then builds the list.
 * localeKeys() checks separately the order in which translations are tried, which the name rows
 * rely on.
 */
#include "catalogue/applicationlist.h"
#include "catalogue/desktopfilesearch.h"
#include "common/desktopentry/displaytext.h"

#include "cataloguefixtures.h"
#include "stdstringtesting.h"
#include "testmain.h"

#include <QTemporaryDir>

using CatalogueFixtures::writeFile;

namespace {

// The user's data folder and two system data folders, in that order.
const QStringList DataFolders = { "home", "one", "two" };

// The keys come last, so a row can end the main group and open another one, as the "Desktop
// Action" rows do.
QByteArray entry(const QByteArray &keys)
{
    return "[Desktop Entry]\nType=Application\nExec=true\n" + keys;
}

// A file as "where/path" on its first line, the file's content after it.
QString file(const QString &location, const QByteArray &keys)
{
    return location + QLatin1Char('\n') + QString::fromUtf8(entry(keys));
}

// An empty value removes the variable, so "" in a row means not set, which differs from set to
// nothing.
void setOrUnset(const char *name, const QString &value)
{
    if (value.isEmpty())
        qunsetenv(name);
    else
        qputenv(name, value.toUtf8());
}

} // namespace

class TestDesktopFileSearch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void applications_data();
    void applications();
    void localeKeys_data();
    void localeKeys();

private:
    QString where(const std::string &path) const;

    std::unique_ptr<QTemporaryDir> m_root;
};

void TestDesktopFileSearch::initTestCase()
{
    // A skip in initTestCase() skips all the tests of the class. The rows expect nothing but their
    // own files, which a further folder on the system would upset.
    if (QFileInfo::exists(QStringLiteral("/usr/share/applications/hildon")))
        QSKIP("this system has the phone's applications folder, which comes first");
}

// Runs before each row, so no row sees the files of the one before. The data folders are only
// named here; they come into being when a row writes into them. The search order is home, then
// one, then two.
void TestDesktopFileSearch::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    qunsetenv("ZINTARO_APPLICATIONS_DIR");
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(m_root->filePath("contacts")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath("home")));
    qputenv("XDG_DATA_DIRS",
            QFile::encodeName(m_root->filePath("one") + ':' + m_root->filePath("two")));
}

void TestDesktopFileSearch::cleanupTestCase()
{
    // The last row leaves its desktop and locale behind in the process; between rows
    // applications() sets all four anew.
    for (const char *name : { "XDG_CURRENT_DESKTOP", "LC_ALL", "LC_MESSAGES", "LANG" })
        qunsetenv(name);
}

// Relative to the root: "one/applications/sub/app.desktop".
QString TestDesktopFileSearch::where(const std::string &path) const
{
    return QDir(m_root->path()).relativeFilePath(QFile::decodeName(path.c_str()));
}

void TestDesktopFileSearch::applications_data()
{
    // Each file is "folder/path", a newline and the content. "applications" is left out of the
    // path here but appears in the expected entries, which read "name <- path".
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("locale"); // LC_ALL, LC_MESSAGES, LANG
    QTest::addColumn<QStringList>("entries");

    const QStringList noLocale = { "", "", "" };

    QTest::newRow("every folder, by name ignoring case")
            << QStringList { file("two/c.desktop", "Name=Charlie\n"),
                             file("home/b.desktop", "Name=Bravo\n"),
                             file("one/A.desktop", "Name=Alpha\n") }
            << "" << noLocale
            << QStringList { "Alpha <- one/applications/A.desktop",
                             "Bravo <- home/applications/b.desktop",
                             "Charlie <- two/applications/c.desktop" };
    // By ID, a.desktop would come first, yet its name Zebra puts it last. Abacus and abacus are
    // equal when case is ignored, and the row fixes their order too, with the user's folder first.
    QTest::newRow("by the name shown, not the ID")
            << QStringList { file("one/org.example.Zeta.desktop", "Name=abacus\n"),
                             file("two/a.desktop", "Name=Zebra\n"),
                             file("one/b.desktop", "Name=Bravo\nName[de]=Ameise\n"),
                             file("home/c.desktop", "Name=Abacus\n") }
            << "" << QStringList { "", "", "de_DE.UTF-8" }
            << QStringList { "Abacus <- home/applications/c.desktop",
                             "abacus <- one/applications/org.example.Zeta.desktop",
                             "Ameise <- one/applications/b.desktop",
                             "Zebra <- two/applications/a.desktop" };
    QTest::newRow("only desktop files, hidden files left out")
            << QStringList { file("one/a.desktop", "Name=Alpha\n"),
                             file("one/b.txt", "Name=Text\n"), file("one/.c.desktop", "Name=Dot\n"),
                             file("one/d.desktop.bak", "Name=Backup\n") }
            << "" << noLocale << QStringList { "Alpha <- one/applications/a.desktop" };
    // Both files have the ID a.desktop, and one ID gives at most one entry: the copy in the
    // earlier folder.
    QTest::newRow("the user's copy hides the system's")
            << QStringList { file("one/a.desktop", "Name=System\n"),
                             file("home/a.desktop", "Name=Mine\n") }
            << "" << noLocale << QStringList { "Mine <- home/applications/a.desktop" };
    // The hidden copy must still claim its ID. If it were dropped before IDs are compared, the
    // system's entry would show again.
    QTest::newRow("a hidden copy hides the entry")
            << QStringList { file("one/a.desktop", "Name=System\n"),
                             file("home/a.desktop", "Name=Mine\nHidden=true\n") }
            << "" << noLocale << QStringList();
    QTest::newRow("a copy left out of menus leaves the entry out")
            << QStringList { file("two/a.desktop", "Name=System\n"),
                             file("one/a.desktop", "Name=Vendor\nNoDisplay=true\n") }
            << "" << noLocale << QStringList();
    // The file in "two" is written first, so the order of creation cannot be what decides.
    QTest::newRow("earlier system folder first")
            << QStringList { file("two/a.desktop", "Name=Two\n"),
                             file("one/a.desktop", "Name=One\n") }
            << "" << noLocale << QStringList { "One <- one/applications/a.desktop" };
    // The ID is the path below "applications" with each slash turned into a hyphen:
    // sub/app.desktop becomes sub-app.desktop and hides the file of that name in "two". Plain
    // app.desktop is another ID and stays.
    QTest::newRow("subfolder gives the ID sub-app.desktop")
            << QStringList { file("one/sub/app.desktop", "Name=Nested\n"),
                             file("two/sub-app.desktop", "Name=Flat\n"),
                             file("two/app.desktop", "Name=Plain\n") }
            << "" << noLocale
            << QStringList { "Nested <- one/applications/sub/app.desktop",
                             "Plain <- two/applications/app.desktop" };
    // The reverse case over two levels: deep/er/app.desktop becomes deep-er-app.desktop, which the
    // user's folder has already taken.
    QTest::newRow("flat ID hides a nested one")
            << QStringList { file("two/deep/er/app.desktop", "Name=Nested\n"),
                             file("home/deep-er-app.desktop", "Name=Flat\n") }
            << "" << noLocale << QStringList { "Flat <- home/applications/deep-er-app.desktop" };
    QTest::newRow("OnlyShowIn another desktop")
            << QStringList { file("one/a.desktop", "Name=Alpha\nOnlyShowIn=KDE;\n") } << "GNOME"
            << noLocale << QStringList();
    QTest::newRow("OnlyShowIn this desktop")
            << QStringList { file("one/a.desktop", "Name=Alpha\nOnlyShowIn=KDE;GNOME;\n") }
            << "GNOME" << noLocale << QStringList { "Alpha <- one/applications/a.desktop" };
    // The session's desktops are separated by colons, and a match with any of them is enough, here
    // the second. The value also lacks its closing semicolon and must still be read.
    QTest::newRow("OnlyShowIn one of the session's desktops")
            << QStringList { file("one/a.desktop", "Name=Alpha\nOnlyShowIn=GNOME\n") }
            << "ubuntu:GNOME" << noLocale << QStringList { "Alpha <- one/applications/a.desktop" };
    // With no desktop known nothing can match, so an entry limited to certain desktops is left
    // out.
    QTest::newRow("OnlyShowIn, desktop unknown")
            << QStringList { file("one/a.desktop", "Name=Alpha\nOnlyShowIn=GNOME;\n") } << ""
            << noLocale << QStringList();
    // GNOME is only the start of GNOME-Flashback, so a search for the text within the value would
    // wrongly show the entry.
    QTest::newRow("OnlyShowIn compares whole names")
            << QStringList { file("one/a.desktop", "Name=Alpha\nOnlyShowIn=GNOME-Flashback;\n") }
            << "GNOME" << noLocale << QStringList();
    // One match among the session's desktops is enough to leave the entry out, even though X-Phosh
    // is not in the list.
    QTest::newRow("NotShowIn this desktop")
            << QStringList { file("one/a.desktop", "Name=Alpha\nNotShowIn=KDE;GNOME;\n") }
            << "X-Phosh:GNOME" << noLocale << QStringList();
    QTest::newRow("NotShowIn another desktop")
            << QStringList { file("one/a.desktop", "Name=Alpha\nNotShowIn=KDE;\n") } << "GNOME"
            << noLocale << QStringList { "Alpha <- one/applications/a.desktop" };
    // The key belongs to the action's group and says nothing about the application itself.
    QTest::newRow("show-in keys of another group") << QStringList {
        file("one/a.desktop", "Name=Alpha\n[Desktop Action New]\nOnlyShowIn=KDE;\n")
    } << "GNOME" << noLocale << QStringList { "Alpha <- one/applications/a.desktop" };

    const QByteArray names = "Name=Calculator\nName[de]=Rechner\nName[de_AT]=Rechenmaschine\n"
                             "Name[sr@latin]=Kalkulator\nName[sr]=\xd0\x9a\xd0\xb0\n";
    const QStringList calculator = { file("one/calc.desktop", names) };
    const auto named = [](const QString &name) {
        return QStringList { name + " <- one/applications/calc.desktop" };
    };
    QTest::newRow("no locale: untranslated") << calculator << "" << noLocale << named("Calculator");
    QTest::newRow("C locale: untranslated")
            << calculator << "" << QStringList { "", "", "C.UTF-8" } << named("Calculator");
    QTest::newRow("language and country")
            << calculator << "" << QStringList { "", "", "de_AT.UTF-8" } << named("Rechenmaschine");
    QTest::newRow("language when the country has none")
            << calculator << "" << QStringList { "", "", "de_DE.UTF-8" } << named("Rechner");
    QTest::newRow("untranslated language")
            << calculator << "" << QStringList { "", "", "fi_FI.UTF-8" } << named("Calculator");
    // The keys tried are sr_RS@latin, sr_RS, sr@latin and sr. The file has only the last two, so
    // the one with the modifier wins over plain sr.
    QTest::newRow("modifier") << calculator << "" << QStringList { "", "", "sr_RS.UTF-8@latin" }
                              << named("Kalkulator");
    QTest::newRow("language without the modifier")
            << calculator << "" << QStringList { "", "", "sr_RS.UTF-8" } << named("\u041a\u0430");
    // LC_MESSAGES outranks LANG: Finnish has no translation here, so using LANG would give
    // Calculator.
    QTest::newRow("messages before the language")
            << calculator << "" << QStringList { "", "de_AT.UTF-8", "fi_FI.UTF-8" }
            << named("Rechenmaschine");
    // LC_ALL outranks LC_MESSAGES. German for Germany falls back to Rechner, while LC_MESSAGES
    // would have given the Austrian name.
    QTest::newRow("everything before messages")
            << calculator << "" << QStringList { "de_DE.UTF-8", "de_AT.UTF-8", "" }
            << named("Rechner");
    // An empty translation counts as none, so the search goes on to the plain Name and the entry
    // does not show without a name.
    QTest::newRow("empty translation skipped")
            << QStringList { file("one/calc.desktop", "Name=Calculator\nName[de]=\n") } << ""
            << QStringList { "", "", "de_DE.UTF-8" } << named("Calculator");

    // Bravo is left out because the program in its TryExec does not exist. Charlie keeps its name
    // although a later group has a Name of its own.
    QTest::newRow("field codes, TryExec, groups as elsewhere")
            << QStringList { file("one/a.desktop", "Name=Alpha\nExec=alpha %U\n"),
                             file("one/b.desktop", "Name=Bravo\nTryExec=no-such-program-here\n"),
                             file("one/c.desktop", "Name=Charlie\n[Desktop Action X]\nName=X\n") }
            << "" << noLocale
            << QStringList { "Alpha <- one/applications/a.desktop",
                             "Charlie <- one/applications/c.desktop" };
}

void TestDesktopFileSearch::applications()
{
    QFETCH(QStringList, files);
    QFETCH(QString, desktop);
    QFETCH(QStringList, locale);
    QFETCH(QStringList, entries);
    for (const QString &file : files) {
        // For "one/sub/app.desktop" the first slash is at 3, so left() gives "one" and mid()
        // "/sub/app.desktop", and the file goes to one/applications/sub/app.desktop.
        const int newline = file.indexOf(QLatin1Char('\n'));
        const QString location = file.left(newline);
        const int slash = location.indexOf(QLatin1Char('/'));
        QVERIFY(writeFile(
                m_root->filePath(location.left(slash) + "/applications" + location.mid(slash)),
                file.mid(newline + 1).toUtf8()));
    }
    // Has to come before the list is built below, so that the list is made under this row's
    // desktop and locale.
    setOrUnset("XDG_CURRENT_DESKTOP", desktop);
    setOrUnset("LC_ALL", locale.at(0));
    setOrUnset("LC_MESSAGES", locale.at(1));
    setOrUnset("LANG", locale.at(2));

    QStringList found;
    // A new list for each row, built from the files just written; it lives until the loop ends.
    // The order in which it yields the entries is part of what is compared.
    for (const MaemoDesktopFile &application : ApplicationList())
        found +=
                DisplayText::fromBytes(application.m_name) + " <- " + where(application.m_filename);

    QCOMPARE(found, entries);
}

// Keys run from the most specific to the least: with country and modifier, with country, with
// modifier, language alone. The encoding is never part of a key.
void TestDesktopFileSearch::localeKeys_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("everything") << "sr_RS.UTF-8@latin"
                                << QStringList { "sr_RS@latin", "sr_RS", "sr@latin", "sr" };
    // Without an encoding the modifier follows the country directly and must still be split off,
    // giving the same four forms as above.
    QTest::newRow("no encoding") << "de_DE@euro"
                                 << QStringList { "de_DE@euro", "de_DE", "de@euro", "de" };
    QTest::newRow("language and country") << "de_AT" << QStringList { "de_AT", "de" };
    QTest::newRow("language and modifier") << "ca@valencia" << QStringList { "ca@valencia", "ca" };
    QTest::newRow("language and encoding") << "fi.UTF-8" << QStringList { "fi" };
    // C and POSIX mean untranslated, so there is no key to try and the plain Name is used. An
    // encoding after C changes nothing.
    QTest::newRow("C") << "C" << QStringList();
    QTest::newRow("C with encoding") << "C.UTF-8" << QStringList();
    QTest::newRow("POSIX") << "POSIX" << QStringList();
    QTest::newRow("none") << "" << QStringList();
}

void TestDesktopFileSearch::localeKeys()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, keys);

    QStringList found;
    for (const std::string &key : DesktopFileSearch::localeKeys(locale))
        found += QString::fromStdString(key);

    QCOMPARE(found, keys);
}

ZINTARO_TEST_MAIN(TestDesktopFileSearch)

#include "tst_desktopfilesearch.moc"
