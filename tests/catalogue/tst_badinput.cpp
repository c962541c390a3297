/*
 * Puts damaged, oversized, looping and changing files where the launcher reads, and checks that
 * the good entries beside them survive. Data rows pair a function that makes the bad file with the
 * names expected afterwards, and the tests build the list, or the whole chooser, in this process.
 * Cases that might hang or abort run elsewhere: one in a child process found by name in the table
 * at the end, the others in the launcher program itself. For the races a helper thread keeps
 * changing desktop files while lists are built or launchers start.
 */
#include "catalogue/applicationlist.h"
#include "catalogue/catalogue.h"
#include "catalogue/qtselectapplicationdialog.h"
#include "common/desktopentry/desktopentrygroup.h"
#include "common/desktopentry/displaytext.h"

#include "cataloguefixtures.h"
#include "hostilefiles.h"
#include "residentlauncher.h"
#include "stdstringtesting.h"
#include "testmain.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QSet>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <thread>

// Files no one should have put there: the catalogue takes what it can use
// from them, or leaves them out, and keeps every good entry beside them.

using Names = std::vector<std::string>;
using Setup = bool (*)(const QDir &folder);

// Lets Qt Test keep these types in data columns. The declarations must stand outside any namespace
// and before the first addColumn or QFETCH that uses them.
Q_DECLARE_METATYPE(Setup)
Q_DECLARE_METATYPE(Names)

using CatalogueFixtures::card;
using CatalogueFixtures::writeFile;

namespace {

constexpr int HugeSize = 50 * 1024 * 1024;
constexpr int LongLine = 2 * 1024 * 1024;
constexpr int ManyFiles = 20000;
constexpr int StayMilliseconds = 500;
// 300 MiB, counted in kilobytes like the measurement it is compared with.
constexpr qint64 MaxResidentKilobytes = 300 * 1024;
// A minimum, as is ToggleCycles: the race goes on until both are reached, so neither thread can
// finish before the other has done its share.
constexpr int Builds = 200;
constexpr int ToggleCycles = 20;
constexpr int ToggledFiles = 16;
// The upper limit for the same race. When it passes first, the child ends with a code of its own
// instead of running on.
constexpr qint64 RaceMilliseconds = 30000;
constexpr int Starts = 20;

Names names(const ApplicationList &list)
{
    Names names;
    for (const MaemoDesktopFile &entry : list)
        names.push_back(entry.m_name);
    return names;
}

// Repeats the values 0 to 255 in order, so the result holds zero bytes, line ends and invalid
// UTF-8. everyByte(100) gives 25600 bytes with 100 line feeds among them.
QByteArray everyByte(int times)
{
    QByteArray bytes;
    for (int i = 0; i < 256 * times; ++i)
        bytes += static_cast<char>(i % 256);
    return bytes;
}

std::string path(const QDir &folder, const QString &name)
{
    return QFile::encodeName(folder.filePath(name)).toStdString();
}

// A link in the folder, to a name in the folder.
bool symlink(const QDir &folder, const QString &target, const QString &name)
{
    return HostileFiles::makeLink(folder.filePath(target), folder.filePath(name));
}

// Makes a link to itself, two links that point at each other, and one that leads back into the
// folder. A link may be made before its target exists, so the pair can be created one after the
// other.
bool linkLoops(const QDir &folder)
{
    return symlink(folder, "m-self.desktop", "m-self.desktop")
            && symlink(folder, "m-ping.desktop", "m-pong.desktop")
            && symlink(folder, "m-pong.desktop", "m-ping.desktop")
            && symlink(folder, ".", "m-folder");
}

bool sparseTerabyte(const QString &path)
{
    return HostileFiles::makeSparseTerabyte(path);
}

// The label is encoded as a file name, so the card's FN holds exactly the bytes of the path.
bool cardNaming(const QString &path, const QString &label)
{
    return writeFile(path, card("FN:" + QFile::encodeName(label) + "\r\nTEL:+44\r\n"));
}

// For m-hostile.vcf the pipe is m-hostile.vcf.pipe, and the card beside it has that path as its
// name. Opening a pipe for reading blocks until someone writes, so treating the label as a file
// would hang.
bool cardNamingPipe(const QString &path)
{
    return HostileFiles::makePipe(path + ".pipe") && cardNaming(path, path + ".pipe");
}

// Reading this device never reaches an end, so a program that opened the label as a file would
// read on without limit.
bool cardNamingEndlessDevice(const QString &path)
{
    return cardNaming(path, "/dev/zero");
}

// Makes desktop files vanish, or turn into a pipe, a link to a pipe or a
// folder, coming back between any two of these, for as long as it lives.
// Each shape is made beside the folder and moved into place, so that a path
// holds it at once and the folder holds nothing else. The files change one
// after another, so that while a catalogue is read some of them are sure to
// change between their listing and their reading.
class FileToggler
{
public:
    // The names start with "m-", which places them after a-good.desktop in a sorted listing. The
    // files themselves are first made by the thread.
    FileToggler(const QDir &folder, int files)
        : m_pipe(QFile::encodeName(m_beside.filePath("pipe")))
        , m_next(QFile::encodeName(m_beside.filePath("next")))
    {
        for (int i = 0; i < files; ++i) {
            const QString name = QStringLiteral("m-toggled-%1.desktop").arg(i);
            m_paths.push_back(QFile::encodeName(folder.filePath(name)));
        }
        ::mkfifo(m_pipe.constData(), 0600);
        // Started last, because the thread uses the paths and the pipe at once.
        m_thread = std::thread([this] {
            for (; m_running; ++m_cycles)
                toggle();
        });
    }

    ~FileToggler()
    {
        // The flag is looked at only between cycles, so join() waits for the running cycle to
        // finish. Without the join, destroying a running std::thread would end the process.
        m_running = false;
        m_thread.join();
    }

    int cycles() const { return m_cycles; }

private:
    using Shape = void (FileToggler::*)(const QByteArray &path) const;

    void toggle() const
    {
        // All files pass through the good entry before each shape, so every change starts from a
        // regular file. With 16 files, one cycle makes 16 × 2 × 4 = 128 changes.
        for (const Shape shape : { &FileToggler::pipe, &FileToggler::vanish,
                                   &FileToggler::linkToPipe, &FileToggler::folder }) {
            each(&FileToggler::appear);
            each(shape);
        }
    }

    void each(Shape shape) const
    {
        for (const QByteArray &path : m_paths)
            (this->*shape)(path);
    }

    // Clears away a folder left by the last shape, since a file cannot be renamed over a folder.
    // For any other shape rmdir fails and changes nothing.
    void appear(const QByteArray &path) const
    {
        static const char entry[] = "Name=Toggled\nExec=toggled\n";
        ::rmdir(path.constData());
        // The entry is moved into place only after it was written and closed, so a reader never
        // meets a half-written one. The size less one leaves out the literal's closing zero byte.
        const int file = ::open(m_next.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file >= 0 && ::write(file, entry, sizeof entry - 1) >= 0 && ::close(file) == 0)
            ::rename(m_next.constData(), path.constData());
    }

    void pipe(const QByteArray &path) const
    {
        // mkfifo fails if the name is taken; the rename frees it again for the next shape.
        if (::mkfifo(m_next.constData(), 0600) == 0)
            ::rename(m_next.constData(), path.constData());
    }

    // Leaves the name absent until the next appear(), so a file can be listed and then be gone
    // when it is opened.
    void vanish(const QByteArray &path) const { ::unlink(path.constData()); }

    void linkToPipe(const QByteArray &path) const
    {
        if (::symlink(m_pipe.constData(), m_next.constData()) == 0)
            ::rename(m_next.constData(), path.constData());
    }

    // A folder cannot be renamed over a file, so the file is removed first and the path is empty
    // for a moment in between.
    void folder(const QByteArray &path) const
    {
        ::unlink(path.constData());
        ::mkdir(path.constData(), 0700);
    }

    // Declared before the two paths that are built from it, as members are initialised in this
    // order. It has to be on the same file system as the changed folder, because rename does not
    // work across two.
    const QTemporaryDir m_beside;
    const QByteArray m_pipe;
    const QByteArray m_next;
    std::vector<QByteArray> m_paths;
    // Atomic, like the count below, because one thread writes it while another reads it.
    std::atomic<bool> m_running { true };
    std::atomic<int> m_cycles { 0 };
    // The last member, so everything the thread uses is already constructed when it starts.
    std::thread m_thread;
};

// Run in a child, so that a hang or an assertion shows as its end. Every
// entry is the good one or the toggled one, never a call entry named after
// the path. The builds go on until both they and the files' changes are
// many, however the two threads are scheduled, and a file was met listed.
void buildWhileAFileChanges()
{
    // The child takes the folder from the environment it inherits from the test that started it.
    const QDir apps(qEnvironmentVariable("ZINTARO_APPLICATIONS_DIR"));
    QVERIFY(writeFile(apps.filePath("a-good.desktop"), "Name=Alpha\nExec=alpha\n"));
    const FileToggler toggler(apps, ToggledFiles);
    QElapsedTimer timer;
    timer.start();
    int builds = 0;
    int toggled = 0;
    // Goes on while any of the three conditions is unmet. After 200 builds with only 12 cycles,
    // for example, it builds on until the cycles reach 20 and a toggled entry has been seen.
    for (; builds < Builds || toggler.cycles() < ToggleCycles || toggled == 0; ++builds) {
        // Exit code 4 stands for running out of time and 3 for a wrong entry, which keeps the two
        // failures apart in the parent.
        if (timer.hasExpired(RaceMilliseconds))
            std::exit(4);
        for (const MaemoDesktopFile &entry : ApplicationList()) {
            // Both kinds of file have a plain command, so an empty one or one starting with a
            // slash means that an entry was made from something other than the file's content.
            if ((entry.m_name != "Alpha" && entry.m_name != "Toggled") || entry.m_exec.empty()
                || entry.m_exec.front() == '/') {
                std::cout << "unexpected entry " << entry.m_name << std::endl;
                std::exit(3);
            }
            // Adds one for each toggled entry met, which proves that the files were present during
            // at least some builds.
            toggled += entry.m_name == "Toggled";
        }
    }
    std::cout << toggled << " toggled entries in " << builds << " builds" << std::endl;
}

// One link leads to itself, one back into the folder, and one from sub up to the folder's parent,
// from where the folder can be reached again. The subfolder sub must exist before this is called.
bool cardLinkLoops(const QDir &folder)
{
    return symlink(folder, "self.vcf", "self.vcf") && symlink(folder, ".", "loop")
            && symlink(folder, "..", "sub/up");
}

} // namespace

class TestBadInput : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void desktopFile_data();
    void desktopFile();
    void applicationsFolder_data();
    void applicationsFolder();
    void manyApplications();
    void contactsFolder_data();
    void contactsFolder();
    void catalogueWhileAFileChanges();
    void launcherStartsWhileAFileChanges();
    void launcherStaysResident_data();
    void launcherStaysResident();

private:
    // Where a bad file goes: the folder that is read and a name suited to it.
    struct Place
    {
        QDir folder;
        QString name;
    };

    Place placeOf(const QString &place) const;
    QDir apps() const { return QDir(m_apps->path()); }
    QDir contacts() const { return QDir(m_contacts->path()); }

    std::unique_ptr<QTemporaryDir> m_apps;
    std::unique_ptr<QTemporaryDir> m_contacts;
    // Has no environment variable; the sensor's path is given to the launcher when it is created.
    std::unique_ptr<QTemporaryDir> m_sensor;
};

void TestBadInput::init()
{
    m_apps = std::make_unique<QTemporaryDir>();
    m_contacts = std::make_unique<QTemporaryDir>();
    m_sensor = std::make_unique<QTemporaryDir>();
    qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(m_apps->path()));
    qputenv("ZINTARO_CONTACTS_DIR", QFile::encodeName(m_contacts->path()));
}

void TestBadInput::desktopFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<std::string>("name");
    QTest::addColumn<std::string>("exec");

    // The length is given because the text contains a zero byte that would otherwise end it. That
    // byte and the one after it stay in the name, while the carriage return before the line feed
    // is dropped.
    QTest::newRow("every byte value")
            << everyByte(1000) + QByteArray("\nName=Bytes\0\xff\r\nExec=run\x01\n", 25)
            << std::string("Bytes\0\xff", 7) << std::string("run\x01");
    // A file of exactly the largest size is still read. It holds no key, so name and command come
    // out empty.
    QTest::newRow("only zero bytes, as large as read")
            << QByteArray(DesktopEntryGroup::MaxFileSize, '\0') << std::string() << std::string();
    // The line without a key fills half of the allowed size, and the Name after it must still be
    // found.
    QTest::newRow("key after a long line")
            << QByteArray(DesktopEntryGroup::MaxFileSize / 2, 'x') + "\nName=After\n"
            << std::string("After") << std::string();
}

void TestBadInput::desktopFile()
{
    QFETCH(QByteArray, content);
    QFETCH(std::string, name);
    QFETCH(std::string, exec);
    QVERIFY(writeFile(apps().filePath("entry.desktop"), content));

    // Made directly from the path, without listing a folder, so this checks the parsing alone.
    const MaemoDesktopFile entry(path(apps(), "entry.desktop"), std::string());

    QCOMPARE(entry.m_name, name);
    QCOMPARE(entry.m_exec, exec);
    QCOMPARE(entry.m_filename, path(apps(), "entry.desktop"));
}

void TestBadInput::applicationsFolder_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Names>("names");

    QTest::newRow("50 MB without a line feed") << Setup([](const QDir &folder) {
        return writeFile(folder.filePath("m-huge.desktop"), QByteArray(HugeSize, 'x'));
    }) << Names({ "Alpha", "Zulu" });
    // "Name=Large" and its line feed are 11 bytes, and MaxFileSize - 10 more make one byte too
    // many. The file is left out whole, although its name stands in the part that would fit.
    QTest::newRow("one byte more than read") << Setup([](const QDir &folder) {
        return writeFile(folder.filePath("m-large.desktop"),
                         "Name=Large\n" + QByteArray(DesktopEntryGroup::MaxFileSize - 10, 'x'));
    }) << Names({ "Alpha", "Zulu" });
    QTest::newRow("sparse terabyte") << Setup([](const QDir &folder) {
        return sparseTerabyte(folder.filePath("m-sparse.desktop"));
    }) << Names({ "Alpha", "Zulu" });
    // Small enough to be read, but without a Name key, so it appears as an entry with an empty
    // label between the good ones.
    QTest::newRow("binary bytes") << Setup([](const QDir &folder) {
        return writeFile(folder.filePath("m-binary.desktop"), everyByte(100));
    }) << Names({ "Alpha", "", "Zulu" });
    QTest::newRow("symbolic link loops") << Setup(linkLoops) << Names({ "Alpha", "Zulu" });
}

void TestBadInput::applicationsFolder()
{
    QFETCH(Setup, setup);
    QFETCH(Names, names);
    // The good files sort before and after the "m-" names, so a reader that gave up at the bad
    // file would lose Zulu.
    QVERIFY(writeFile(apps().filePath("a-good.desktop"), "Name=Alpha\nExec=/usr/bin/alpha\n"));
    QVERIFY(writeFile(apps().filePath("z-good.desktop"), "Name=Zulu\nExec=/usr/bin/zulu\n"));
    QVERIFY(setup(apps()));

    const ApplicationList list;

    // The local variable names hides the function of that name, hence the leading colons.
    QCOMPARE(::names(list), names);
    QCOMPARE(list.front().m_exec, std::string("/usr/bin/alpha"));
    QCOMPARE(list.back().m_exec, std::string("/usr/bin/zulu"));
}

// The whole chooser, as start-up builds it, so that a slow path in the
// listing or in the rows shows up as a test that does not end. Asked for at
// once, it waits for the catalogue, says so, and never shows half of it.
void TestBadInput::manyApplications()
{
    Names expected;
    for (int i = 0; i < ManyFiles; ++i) {
        // Padding to five digits makes the order of the names the order of the numbers: 42 becomes
        // "App 00042" and comes before "App 00100".
        const QByteArray name = "App " + QByteArray::number(i).rightJustified(5, '0');
        QVERIFY(writeFile(apps().filePath(QString::fromLatin1(name) + ".desktop"),
                          "Name=" + name + "\n"));
        expected.push_back(name.toStdString());
    }
    QVERIFY(writeFile(contacts().filePath("one.vcf"), card("FN:Bea\r\nTEL:555\r\n")));
    expected.push_back("Bea");

    Catalogue catalogue;
    QtSelectApplicationDialog chooser(catalogue);
    // The filter is set before any row exists, so it has to take effect on the rows that arrive
    // later.
    chooser.filter_by_letter('A');
    chooser.show();

    auto *rows = chooser.findChild<QListWidget *>("listWidget");
    const auto *waiting = chooser.findChild<QLabel *>("label_waiting");
    QElapsedTimer asked;
    asked.start();
    bool saidWaiting = false;
    QSet<int> counts;
    // Runs the event loop between the checks, which lets the chooser fill its rows. Each check
    // notes the number of rows, so a list shown in parts would leave a third value in counts.
    QVERIFY(QTest::qWaitFor(
            [&] {
                saidWaiting = saidWaiting || waiting->isVisible();
                counts.insert(rows->count());
                return rows->count() == ManyFiles + 1;
            },
            60000));
    QCOMPARE(counts, QSet<int>({ 0, ManyFiles + 1 }));
    // The notice is demanded only when loading took clearly longer than its delay; a quick machine
    // may be done before it is due.
    if (asked.elapsed() > 2 * QtSelectApplicationDialog::WaitingNoticeMs)
        QVERIFY(saidWaiting);
    QVERIFY(!waiting->isVisible());
    Names shown;
    for (int i = 0; i < rows->count(); ++i)
        shown.push_back(DisplayText::toBytes(rows->item(i)->text()));
    QCOMPARE(shown, expected);
    QCOMPARE(rows->findItems("App", Qt::MatchStartsWith).size(), ManyFiles);
    // Row 20000 is the contact Bea, hidden by the filter for A, and the row before it is the last
    // application. Hidden rows still count, which is why the total above includes her.
    QVERIFY(rows->item(ManyFiles)->isHidden());
    QVERIFY(!rows->item(ManyFiles - 1)->isHidden());
}

void TestBadInput::contactsFolder_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<Names>("names");

    // The card never ends, and another begins inside it, followed by bytes that form no property.
    // Its name and number came before that, so it is still listed.
    QTest::newRow("broken card") << Setup([](const QDir &folder) {
        return writeFile(folder.filePath("m-broken.vcf"),
                         "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Broken\r\nTEL:1\r\nBEGIN:"
                         "VCARD\r\n\xff\xfe:;\r\n");
    }) << Names({ "Ada", "Broken", "Zoe" });
    QTest::newRow("binary bytes") << Setup([](const QDir &folder) {
        return writeFile(folder.filePath("m-binary.vcf"), everyByte(100));
    }) << Names({ "Ada", "Zoe" });
    // One property of 2 MiB on a single line costs the whole card, although its name and number
    // come first.
    QTest::newRow("enormous line") << Setup([](const QDir &folder) {
        return writeFile(
                folder.filePath("m-enormous.vcf"),
                card("FN:Enormous\r\nTEL:1\r\nNOTE:" + QByteArray(LongLine, 'n') + "\r\n"));
    }) << Names({ "Ada", "Zoe" });
    QTest::newRow("sparse terabyte") << Setup([](const QDir &folder) {
        return sparseTerabyte(folder.filePath("m-sparse.vcf"));
    }) << Names({ "Ada", "Zoe" });
    // 20000 numbers, from 100000 to 119999, must still give one entry.
    QTest::newRow("many numbers") << Setup([](const QDir &folder) {
        QByteArray numbers;
        for (int i = 0; i < 20000; ++i)
            numbers += "TEL:" + QByteArray::number(100000 + i) + "\r\n";
        return writeFile(folder.filePath("m-many.vcf"), card("FN:Many\r\n" + numbers));
    }) << Names({ "Ada", "Many", "Zoe" });
    // A line end followed by a space continues the line before it, so these 10000 short lines form
    // one value of 740000 letters. This card is kept, unlike the one with the enormous line.
    QTest::newRow("long folded note") << Setup([](const QDir &folder) {
        QByteArray note = "NOTE:";
        for (int i = 0; i < 10000; ++i)
            note += QByteArray(74, 'n') + "\r\n ";
        return writeFile(folder.filePath("m-note.vcf"),
                         card("FN:Noted\r\nTEL:1\r\n" + note + "\r\n"));
    }) << Names({ "Ada", "Noted", "Zoe" });
    QTest::newRow("symbolic link loops") << Setup(cardLinkLoops) << Names({ "Ada", "Zoe" });
}

void TestBadInput::contactsFolder()
{
    QFETCH(Setup, setup);
    QFETCH(Names, names);
    QVERIFY(writeFile(contacts().filePath("a.vcf"), card("FN:Ada\r\nTEL:111\r\n")));
    // Written before the setup runs, as it creates the subfolder in which cardLinkLoops places a
    // link.
    QVERIFY(writeFile(contacts().filePath("sub/z.vcf"), card("FN:Zoe\r\nTEL:999\r\n")));
    QVERIFY(setup(contacts()));

    QCOMPARE(::names(ApplicationList()), names);
}

void TestBadInput::catalogueWhileAFileChanges()
{
    // The child finds its function by this name, which must match the key in the table at the end.
    const ChildCase::Result result =
            ChildCase::run(QStringLiteral("buildWhileAFileChanges"), QDir::currentPath());

    // A crash is checked before the exit code, and either failure shows the last 1000 bytes of the
    // child's output.
    QVERIFY2(!result.crashed, result.out.right(1000).constData());
    QVERIFY2(result.exitCode == 0, result.out.right(1000).constData());
}

// The program itself, started again and again while the file changes: it
// always becomes resident, never ends through an assertion.
void TestBadInput::launcherStartsWhileAFileChanges()
{
    QVERIFY(writeFile(apps().filePath("a-good.desktop"), "Name=Alpha\nExec=alpha\n"));
    const FileToggler toggler(apps(), ToggledFiles);
    for (int i = 0; i < Starts; ++i) {
        // Created anew in each round, so the launcher of one round is destroyed before the next
        // starts, while the files keep changing throughout.
        ResidentLauncher launcher(m_apps->path(), m_contacts->path(), QString());
        QVERIFY(launcher.start());
        QVERIFY2(launcher.waitUntilResident(),
                 qPrintable(QStringLiteral("start %1 ended: %2").arg(i).arg(launcher.lastWords())));
    }
}

using Hostile = bool (*)(const QString &path);
// A separate type from Setup: these functions take the full path of the file to make, not the
// folder it goes into.
Q_DECLARE_METATYPE(Hostile)

void TestBadInput::launcherStaysResident_data()
{
    QTest::addColumn<QString>("place");
    QTest::addColumn<Hostile>("hostile");

    const QMap<QString, Hostile> shapes = {
        { "pipe", Hostile(HostileFiles::makePipe) },
        { "link to a pipe", Hostile(HostileFiles::makeLinkToPipe) },
        { "endless device", Hostile(HostileFiles::makeLinkToEndlessDevice) },
        { "sparse terabyte", Hostile(sparseTerabyte) }
    };
    // Three places with four shapes each give 12 rows, named like "sensor: pipe"; the two cards
    // that name a device or a pipe make 14.
    for (const char *place : { "applications", "contacts", "sensor" }) {
        for (auto shape = shapes.cbegin(); shape != shapes.cend(); ++shape)
            QTest::addRow("%s: %s", place, qPrintable(shape.key()))
                    << QString(place) << shape.value();
    }
    QTest::newRow("contacts: card naming a pipe") << "contacts" << Hostile(cardNamingPipe);
    QTest::newRow("contacts: card naming an endless device")
            << "contacts" << Hostile(cardNamingEndlessDevice);
}

TestBadInput::Place TestBadInput::placeOf(const QString &place) const
{
    if (place == "applications")
        return { apps(), "m-hostile.desktop" };
    if (place == "contacts")
        return { contacts(), "m-hostile.vcf" };
    // Any other place means the sensor, whose file needs no suffix because the launcher is given
    // its full path.
    return { QDir(m_sensor->path()), "m-hostile" };
}

// Whatever stands where the program reads, it becomes resident, keeps
// answering while the sensor is polled, and stays small.
void TestBadInput::launcherStaysResident()
{
    QFETCH(QString, place);
    QFETCH(Hostile, hostile);
    QVERIFY(writeFile(apps().filePath("a-good.desktop"), "Name=Alpha\nExec=alpha\n"));
    QVERIFY(writeFile(contacts().filePath("a.vcf"), card("FN:Ada\r\nTEL:111\r\n")));
    QVERIFY(writeFile(m_sensor->filePath("coord"), "0 0 0\n"));
    const Place where = placeOf(place);
    const QString made = where.folder.filePath(where.name);
    QVERIFY(hostile(made));
    // Only the sensor rows poll the bad file. The others poll a good one, so that a failure there
    // points to the folder under test.
    const QString sensor = place == "sensor" ? made : m_sensor->filePath("coord");

    ResidentLauncher launcher(m_apps->path(), m_contacts->path(), sensor);
    QVERIFY(launcher.start());

    QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));
    // Checked after start-up, because a bad sensor file may cause trouble only once it is polled.
    QVERIFY(launcher.staysResident(StayMilliseconds));
    const qint64 resident = launcher.residentKilobytes();
    // A reading of zero would pass the limit below without showing anything, so it has to be ruled
    // out first.
    QVERIFY(resident > 0);
    QVERIFY2(resident < MaxResidentKilobytes, qPrintable(QString::number(resident)));
}

// Maps the names given to ChildCase::run to their functions. A further case for a child needs an
// entry here.
static const ChildCase::Table children = {
    { QStringLiteral("buildWhileAFileChanges"), buildWhileAFileChanges },
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestBadInput, children)

#include "tst_badinput.moc"
