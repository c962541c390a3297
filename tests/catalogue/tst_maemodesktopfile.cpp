/*
 * Checks how MaemoDesktopFile turns the bytes of a file into the name, icon and command of an
 * entry, how it splits a file into lines, and what it makes of a path that is no regular file. A
 * table-driven test takes its rows from the slot of the same name with _data, writes the row's
 * bytes to a file in the current directory, reads them back through the class and compares. The
 * rows share those file names, so a test writes its file before reading it. The one failing
 * assertion runs in a child process, where its exit code and report can be looked at.
 */
#include "catalogue/maemodesktopfile.h"

#include "hostilefiles.h"
#include "stdstringtesting.h"
#include "testfiles.h"
#include "testmain.h"

#include <QFile>

#include <memory>

using Lines = std::vector<std::string>;
// Test data travels in QVariants, so the type has to be declared before addColumn and QFETCH can
// carry it.
Q_DECLARE_METATYPE(Lines)

namespace {

const char *const ContactIcon = ":/images/MorvaneIcon80x80.png";

// The name is resolved against the current directory at the time of the call, then put into the
// bytes the file system uses: in /tmp/t, "entry.desktop" gives "/tmp/t/entry.desktop".
std::string pathOf(const QString &name)
{
    return QFile::encodeName(QFileInfo(name).absoluteFilePath()).toStdString();
}

} // namespace

// QTest pairs a slot with its _data slot by name alone, and QFETCH finds its column by name too,
// so both sides have to be renamed together.
class TestMaemoDesktopFile : public QObject
{
    Q_OBJECT

private slots:
    void application_data();
    void application();
    void fieldCodes_data();
    void fieldCodes();
    void linesInFile_data();
    void linesInFile();
    void notADesktopFile_data();
    void notADesktopFile();
    void linesInMissingFileAsserts();
    void contact();
};

void TestMaemoDesktopFile::application_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("icon");
    QTest::addColumn<std::string>("exec");

    QTest::newRow("desktop entry") << QByteArray(
            "[Desktop Entry]\nType=Application\nName=Calculator\nIcon=general_calculator\n"
            "Exec=/usr/bin/calculator\n")
                                   << std::string("Calculator") << std::string("general_calculator")
                                   << std::string("/usr/bin/calculator");
    QTest::newRow("no line feed at the end")
            << QByteArray("Name=Notes\nExec=notes") << std::string("Notes") << std::string()
            << std::string("notes");
    // A key with nothing after the equals sign gives the same empty string as a missing key.
    QTest::newRow("key alone is too short") << QByteArray("Name=\nIcon=\nExec=\n") << std::string()
                                            << std::string() << std::string();
    QTest::newRow("one byte after the key")
            << QByteArray("Name=X\nIcon=Y\nExec=Z\n") << std::string("X") << std::string("Y")
            << std::string("Z");
    // A key counts only if the line begins with it and the equals sign follows directly, so
    // neither " Name=" nor "Name =" sets the name.
    QTest::newRow("blank before the key or the equals sign")
            << QByteArray(" Name=Calc\nName =Calc\n Exec=calc\n") << std::string() << std::string()
            << std::string();
    QTest::newRow("blank after the equals sign stays in the value")
            << QByteArray("Name= Calc\n") << std::string(" Calc") << std::string() << std::string();
    QTest::newRow("keys are case-sensitive") << QByteArray("name=calc\nNAME=CALC\nexec=calc\n")
                                             << std::string() << std::string() << std::string();
    QTest::newRow("last occurrence wins")
            << QByteArray("Name=First\nExec=first\nName=Second\nExec=second\n")
            << std::string("Second") << std::string() << std::string("second");
    QTest::newRow("keys of an action group do not count")
            << QByteArray(
                       "[Desktop Entry]\nName=Browser\nExec=browser\n\n"
                       "[Desktop Action NewWindow]\nName=New Window\nExec=browser --new-window\n")
            << std::string("Browser") << std::string() << std::string("browser");
    // The stray icon has to vanish although no later Icon line replaces it. So the first group
    // header must discard what was read before it, as overwriting alone would leave "stray"
    // behind.
    QTest::newRow("keys before the first group do not count")
            << QByteArray("Name=Stray\nIcon=stray\n[Desktop Entry]\nName=Entry\n")
            << std::string("Entry") << std::string() << std::string();
    // The name of another group is no fallback: the entry group has no Name here, so the name
    // stays empty.
    QTest::newRow("entry group after another group")
            << QByteArray("[Other]\nName=Other\nExec=other\n[Desktop Entry]\nExec=entry\n")
            << std::string() << std::string() << std::string("entry");
    // Both headers must be recognised with a carriage return at their end. If the second were
    // missed, "Action" would replace "Mail" as the last occurrence.
    QTest::newRow("CRLF group headers")
            << QByteArray("[Desktop Entry]\r\nName=Mail\r\n[Desktop Action A]\r\nName=Action\r\n")
            << std::string("Mail") << std::string() << std::string();
    // A file with groups but no entry group gives nothing, while a file with no groups at all, as
    // in the next row, is read throughout.
    QTest::newRow("no entry group") << QByteArray("[Desktop Action A]\nName=Action\nExec=action\n")
                                    << std::string() << std::string() << std::string();
    QTest::newRow("phone file without groups")
            << QByteArray(
                       "Type=Application\nName=Phone\nExec=/usr/bin/phone\nIcon=phone\nName=Last\n")
            << std::string("Last") << std::string("phone") << std::string("/usr/bin/phone");
    // "Name[de]=" does not begin with "Name=", so these lines do not take part in the rule that
    // the last occurrence wins.
    QTest::newRow("localised keys are ignored")
            << QByteArray("Name=Clock\nName[de]=Uhr\nName[fr_FR]=Horloge\n") << std::string("Clock")
            << std::string() << std::string();
    QTest::newRow("CRLF line ends are no part of values")
            << QByteArray("Name=Mail\r\nIcon=mail\r\nExec=mail --new\r\n") << std::string("Mail")
            << std::string("mail") << std::string("mail --new");
    QTest::newRow("CRLF and LF mixed, no line end at the end")
            << QByteArray("Name=Mail\r\nIcon=mail\nExec=mail") << std::string("Mail")
            << std::string("mail") << std::string("mail");
    // One carriage return directly before the line feed belongs to the line end, so "Ma\ril\r\r\n"
    // keeps its first two. The last line has no line feed and keeps its only one.
    QTest::newRow("a carriage return before the line end is the value's")
            << QByteArray("Name=Ma\ril\r\r\nExec=mail\r") << std::string("Ma\ril\r")
            << std::string() << std::string("mail\r");
    // The icon's bytes are not valid UTF-8, so they come through only if the value is never
    // decoded on the way.
    QTest::newRow("bytes above 127 unchanged")
            << QByteArray("Name=Caf\xc3\xa9\nIcon=\xff\xfe\x80\n") << std::string("Caf\xc3\xa9")
            << std::string("\xff\xfe\x80") << std::string();
    QTest::newRow("trailing blanks kept") << QByteArray("Exec=viewer --full  \n") << std::string()
                                          << std::string() << std::string("viewer --full  ");
    QTest::newRow("command bytes beyond ASCII unchanged")
            << QByteArray("Exec=/opt/Caf\xc3\xa9/run \xe9\xff\n") << std::string() << std::string()
            << std::string("/opt/Caf\xc3\xa9/run \xe9\xff");
    QTest::newRow("only an icon") << QByteArray("Icon=/usr/share/icons/app.png\n") << std::string()
                                  << std::string("/usr/share/icons/app.png") << std::string();
}

void TestMaemoDesktopFile::application()
{
    QFETCH(QByteArray, content);
    QFETCH(std::string, name);
    QFETCH(std::string, icon);
    QFETCH(std::string, exec);

    QVERIFY(TestFiles::writeFile(QStringLiteral("entry.desktop"), content));
    const std::string path = pathOf(QStringLiteral("entry.desktop"));
    // A number is passed although the file exists. That it is then dropped is checked in
    // notADesktopFile.
    const MaemoDesktopFile entry(path, "+12345");

    QCOMPARE(entry.m_name, name);
    QCOMPARE(entry.m_icon_filename, icon);
    QCOMPARE(entry.m_exec, exec);
    QCOMPARE(entry.m_filename, path);
}

void TestMaemoDesktopFile::fieldCodes_data()
{
    QTest::addColumn<QByteArray>("exec");
    QTest::addColumn<std::string>("command");

    // Only the code itself goes; the blank before it stays at the end of the command.
    QTest::newRow("files") << QByteArray("display -nostdin %F") << std::string("display -nostdin ");
    QTest::newRow("addresses") << QByteArray("browser %U") << std::string("browser ");
    // The full stop shows that text after the last code survives the removal.
    QTest::newRow("every code dropped")
            << QByteArray("run %f%F%u%U%d%D%n%N%v%m%i%c%k.") << std::string("run .");
    QTest::newRow("percent sign") << QByteArray("printf 100%%") << std::string("printf 100%");
    // The text has to be read once from left to right. "%%F" is an escaped percent sign and a
    // plain F, and "%%%F" is an escaped percent sign and a dropped code. Removing %F in a pass of
    // its own would turn "%%F" into "%".
    QTest::newRow("escaped percent before a code letter")
            << QByteArray("echo %%F %%%F") << std::string("echo %F %");
    // Unknown codes are left alone, and so is a percent sign at the very end, where no letter
    // follows.
    QTest::newRow("other codes stay") << QByteArray("run %x %1 %") << std::string("run %x %1 %");
    QTest::newRow("path beyond ASCII")
            << QByteArray("/opt/Caf\xc3\xa9/viewer %U") << std::string("/opt/Caf\xc3\xa9/viewer ");
}

void TestMaemoDesktopFile::fieldCodes()
{
    QFETCH(QByteArray, exec);
    QFETCH(std::string, command);

    QVERIFY(TestFiles::writeFile(QStringLiteral("entry.desktop"),
                                 "[Desktop Entry]\nExec=" + exec + "\n"));
    const std::string path = pathOf(QStringLiteral("entry.desktop"));

    QCOMPARE(MaemoDesktopFile(path, std::string()).m_exec, command);
}

void TestMaemoDesktopFile::linesInFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<Lines>("lines");

    // A file with n line feeds gives n + 1 lines: two here make three, the last one empty. By the
    // same rule an empty file gives one empty line, not none.
    QTest::newRow("line feed at the end gives an empty last line")
            << QByteArray("a\nb\n") << Lines { "a", "b", "" };
    QTest::newRow("last line without line feed") << QByteArray("a\nb") << Lines { "a", "b" };
    QTest::newRow("CRLF ends a line as LF does")
            << QByteArray("a\r\nb\nc\r\n") << Lines { "a", "b", "c", "" };
    QTest::newRow("carriage return without a line feed stays")
            << QByteArray("a\rb\r\r\nc\r") << Lines { "a\rb\r", "c\r" };
    QTest::newRow("empty lines") << QByteArray("\n\n") << Lines { "", "", "" };
    QTest::newRow("empty file") << QByteArray() << Lines { "" };
    // The lengths are given because a string made from a bare literal would end at the zero byte.
    QTest::newRow("zero byte inside a line")
            << QByteArray("a\0b\n", 4) << Lines { std::string("a\0b", 3), "" };
}

void TestMaemoDesktopFile::linesInFile()
{
    QFETCH(QByteArray, content);
    QFETCH(Lines, lines);

    QVERIFY(TestFiles::writeFile(QStringLiteral("lines.txt"), content));
    QCOMPARE(MaemoDesktopFile::GetLinesInFile(pathOf(QStringLiteral("lines.txt"))), lines);
}

void TestMaemoDesktopFile::notADesktopFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("exists");

    QTest::newRow("desktop file") << QStringLiteral("present.desktop") << true;
    QTest::newRow("missing") << QStringLiteral("present.desktop.missing") << false;
    QTest::newRow("empty path") << QString() << false;
    QTest::newRow("folder") << QStringLiteral("Work") << false;
    QTest::newRow("pipe") << QStringLiteral("pipe") << false;
    // Reading this device never reaches an end, so the test would hang if the path were opened and
    // read to its end.
    QTest::newRow("endless device") << QStringLiteral("/dev/zero") << false;
}

// Only a regular file is a desktop file; anything else given as a path makes
// a call entry named after it, at once, without reading.
void TestMaemoDesktopFile::notADesktopFile()
{
    QFETCH(QString, path);
    QFETCH(bool, exists);
    // The file has no Exec line, so the command is empty whether the path is a desktop file or
    // makes a call entry.
    QVERIFY(TestFiles::writeFile(QStringLiteral("present.desktop"), "Name=Present\n"));
    QDir().mkpath(QStringLiteral("Work"));
    // The rows share one directory, so the pipe of the row before has to go before a new one is
    // made.
    QFile::remove(QStringLiteral("pipe"));
    QVERIFY(HostileFiles::makePipe(QStringLiteral("pipe")));
    // The path stays as it is given, not made absolute as by pathOf, because a call entry must
    // bear exactly these bytes as its name.
    const std::string bytes = QFile::encodeName(path).toStdString();

    QCOMPARE(MaemoDesktopFile::FileExists(bytes), exists);
    const MaemoDesktopFile entry(bytes, "+12345");
    QCOMPARE(entry.m_name, exists ? std::string("Present") : bytes);
    QCOMPARE(entry.m_exec, std::string());
    QCOMPARE(entry.m_number, exists ? std::string() : std::string("+12345"));
}

// The assertion ends the process it fails in, which would take the remaining tests with it. So a
// child does the reading, with this directory as its own, and leaves its report here.
void TestMaemoDesktopFile::linesInMissingFileAsserts()
{
    const ChildCase::Result result =
            ChildCase::run(QStringLiteral("linesInMissingFile"), QDir::currentPath());

    // A Unix parent sees only the low eight bits of an exit code: 1234 - 4 * 256 = 210.
    QCOMPARE(result.exitCode, 1234 % 256);
    QFile report(QStringLiteral("assert_out.txt"));
    QVERIFY(report.open(QIODevice::ReadOnly));
    QVERIFY(report.readAll().startsWith("ERROR!! Assertion FileExists(filename) failed\n"));
}

// An entry made without a file uses the contact's name as its file name too, and has a number in
// place of a command.
void TestMaemoDesktopFile::contact()
{
    const MaemoDesktopFile entry = MaemoDesktopFile::callEntry("Alice Smith", "+358 40 123");

    QCOMPARE(entry.m_name, std::string("Alice Smith"));
    QCOMPARE(entry.m_filename, std::string("Alice Smith"));
    QCOMPARE(entry.m_icon_filename, std::string(ContactIcon));
    QCOMPARE(entry.m_number, std::string("+358 40 123"));
    QCOMPARE(entry.m_exec, std::string());
}

// The key must equal the name that linesInMissingFileAsserts passes to ChildCase::run.
static const ChildCase::Table children = {
    { QStringLiteral("linesInMissingFile"),
      [] {
          MaemoDesktopFile::GetLinesInFile("no-such-file.desktop");
      } },
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestMaemoDesktopFile, children)

#include "tst_maemodesktopfile.moc"
