/*
 * Compares SettingsStore with Qt's own QSettings and tries it against hostile things planted at
 * the settings path. The comparison tests give both the same content, then check that they read
 * the same values and write the same bytes. The planting tests take a function that puts something
 * at the path and hands back a check, which runs after the store has read and written. Steps build
 * new stores, so what is compared has passed through the file. Two child cases serve to count
 * messages, and cleanup clears the folders and the trace file between cases.
 */
#include "common/settingsstore.h"

#include "hostilefiles.h"
#include "testfiles.h"
#include "testmain.h"

#include <QRandomGenerator>
#include <QSettings>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

// The preferences last from one run to the next; what a hand or an older
// program left in the store costs only the value it spoiled. The file reads
// as Qt reads it and is written as Qt writes it, and whatever stands at its
// path, the store neither waits on it nor reads or writes through it.

// Puts something at the settings path; the check it returns tells whether
// everything but the name at that path is as it was.
using Untouched = std::function<bool()>;
using Plant = Untouched (*)(const QString &path);
Q_DECLARE_METATYPE(Plant)

using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

constexpr uid_t Nobody = 65534;

// Settings of someone else's: read, they would change the key.
const QByteArray Foreign = "[General]\ninput_key=7\nnew=1\n";

const QByteArray CannotKeep = "the settings cannot be kept";
const QByteArray NotRead = "is not read";

// Comparing raw bytes covers every field of Options at once, also a field that no test names; any
// padding would take part too.
QByteArray bytesOf(const Options &options)
{
    return QByteArray(reinterpret_cast<const char *>(&options), sizeof options);
}

// The flags are false where a missing or spoiled one is expected to come back true, so a value
// that was lost on the way cannot pass for a stored one.
Options changed()
{
    Options options;
    options.results_show_applications = false;
    options.results_show_contacts = false;
    options.keystroke_activates_input = false;
    options.shake_activates_input = false;
    options.input_key = 0xA7;
    options.learn_handwriting = false;
    return options;
}

// What a store gives after reading Foreign: only the key differs from the defaults, since new is
// not one of the options.
Options foreignOptions()
{
    Options options;
    options.input_key = 7;
    return options;
}

QString settingsPath()
{
    return SettingsStore::fileName();
}

QString settingsFolder()
{
    return QFileInfo(settingsPath()).path();
}

// Where the things a link leads to lie, away from the settings' folder.
QString elsewhere(const QString &name)
{
    // Made on every call, because cleanup removes the folder after each case. An empty name gives
    // the folder itself, which is how cleanup finds it.
    QDir().mkpath(QDir::current().filePath(QStringLiteral("elsewhere")));
    return QDir::current().filePath(QStringLiteral("elsewhere/") + name);
}

// Tells the kind of the name itself, as lstat does not follow links: a link left in place gives
// S_IFLNK even when it leads to a regular file. Nothing there gives 0, which no expected kind
// equals.
mode_t typeOf(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

mode_t permissionsOf(const QString &path)
{
    struct stat status = {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

QByteArray garbled()
{
    // The fixed seed gives the same 4096 bytes at each call, so a row that fails on them fails
    // again in the next run.
    QRandomGenerator random(20240611);
    QByteArray bytes(4096, '\0');
    for (char &byte : bytes)
        byte = char(random.bounded(256));
    return bytes;
}

// Every key the launcher knows, as Qt wrote them for it.
QByteArray writtenByQt()
{
    const QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("written.conf"));
    {
        // QSettings writes its changes out when it is destroyed, so the block has to end before
        // the file is read.
        QSettings qt(path, QSettings::IniFormat);
        qt.setValue(QStringLiteral("new"), 1);
        qt.setValue(QStringLiteral("results_show_applications"), false);
        qt.setValue(QStringLiteral("results_show_contacts"), true);
        qt.setValue(QStringLiteral("keystroke_activates_input"), false);
        qt.setValue(QStringLiteral("shake_activates_input"), true);
        qt.setValue(QStringLiteral("input_key"), 0xA7);
        qt.setValue(QStringLiteral("urls/store"),
                    QStringLiteral("https://apps.example.com/publisher/Morvane"));
        qt.setValue(QStringLiteral("urls/contact"),
                    QStringLiteral("https://help.example.net/write?to=us&lang=en"));
    }
    return readFile(path);
}

// Comments, spaces, quotes, CRLF, a group twice, keys Qt never wrote.
const QByteArray HandEdited = "; kept by hand\r\n[General]\r\n  input_key = 50 \r\n"
                              "shake_activates_input=false\r\nunknown=\"quoted, with comma\"\r\n"
                              "\r\n[urls]\r\nstore=https://apps.example.com/a?b=c&d=e\r\n"
                              "contact=\"https://www.example.org/contact/\"\r\n[General]\r\n"
                              "results_show_contacts=false\r\nlist=a, b, c\r\n"
                              "caf%U00E9=caf\\x00e9\r\n";

void addContents()
{
    QTest::addColumn<QByteArray>("content");
    // A null array means no file, while the empty one in the next row is not null and makes a file
    // of no bytes. writeContent tells them apart by isNull; isEmpty would merge the two rows.
    QTest::newRow("no file") << QByteArray();
    QTest::newRow("empty") << QByteArray("");
    QTest::newRow("written by Qt") << writtenByQt();
    QTest::newRow("edited by hand") << HandEdited;
    QTest::newRow("garbled") << garbled();
}

// A null content stands for no file at all.
bool writeContent(const QString &path, const QByteArray &content)
{
    return content.isNull() || writeFile(path, content);
}

// The same change to the store and to Qt's: an empty key clears, no value
// removes.
template<typename Store>
void change(Store &store, const QString &key, const QVariant &value)
{
    // The key is looked at first because the cleared row has neither key nor value; the other
    // order would turn clearing into removing an empty key.
    if (key.isEmpty())
        store.clear();
    else if (!value.isValid())
        store.remove(key);
    else
        store.setValue(key, value);
}

Untouched unchanged(const QString &path, const QByteArray &content)
{
    return [path, content] {
        return readFile(path) == content;
    };
}

Untouched linkToForeign(const QString &path)
{
    const QString target = elsewhere(QStringLiteral("foreign.conf"));
    // An empty function says that planting failed; plantedFiles stops on it before the store is
    // used.
    if (!writeFile(target, Foreign) || !HostileFiles::makeLink(target, path))
        return {};
    return unchanged(target, Foreign);
}

Untouched hardLinkToForeign(const QString &path)
{
    const QString target = elsewhere(QStringLiteral("foreign.conf"));
    // Both names now belong to one file, so a store that wrote in place would change the target as
    // well and the check would see it. link works only within one file system.
    if (!writeFile(target, Foreign)
        || ::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
        return {};
    return unchanged(target, Foreign);
}

Untouched otherOwner(const QString &path)
{
    const QString target = elsewhere(QStringLiteral("other-owner.conf"));
    // Ownership belongs to the file and not to a name, so the name at the settings path has the
    // other owner too. Giving a file away takes root, and plantedFiles_data adds this row only for
    // root.
    if (!writeFile(target, Foreign)
        || ::chown(QFile::encodeName(target).constData(), Nobody, Nobody) != 0
        || ::link(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()) != 0)
        return {};
    return unchanged(target, Foreign);
}

Untouched linkToEndlessDevice(const QString &path)
{
    // The link goes to the path that comes back, and an empty one counts as failure. A device
    // without an end can never be read whole, so a store that followed the link and read on would
    // hang here.
    const QString device = HostileFiles::makeEndlessDevice(elsewhere(QStringLiteral("zero")));
    if (device.isEmpty() || !HostileFiles::makeLink(device, path))
        return {};
    return [device] {
        struct stat status = {};
        return ::stat(QFile::encodeName(device).constData(), &status) == 0
                && S_ISCHR(status.st_mode);
    };
}

Untouched linkToFifo(const QString &path)
{
    const QString fifo = elsewhere(QStringLiteral("fifo"));
    if (!HostileFiles::makePipe(fifo) || !HostileFiles::makeLink(fifo, path))
        return {};
    return [fifo] {
        return typeOf(fifo) == S_IFIFO;
    };
}

Untouched nothingElse()
{
    return [] {
        return true;
    };
}

Untouched fifo(const QString &path)
{
    return HostileFiles::makePipe(path) ? nothingElse() : Untouched();
}

Untouched folder(const QString &path)
{
    // The folder stays at the path, so the check asks that nothing was put inside it.
    return QDir().mkdir(path) ? [path] { return QDir(path).isEmpty(); } : Untouched();
}

// Settings that would change the key, beyond the bound by one byte.
Untouched beyondTheBound(const QString &path)
{
    QByteArray content = Foreign;
    // Foreign has 28 bytes. One semicolon and MaxFileSize minus 28 spaces bring the file to
    // MaxFileSize plus 1: with a bound of 1000 that is 28 + 1 + 972 = 1001. The semicolon starts a
    // comment, so the settings above it stay well formed and the size alone is the reason not to
    // use them.
    content += ';' + QByteArray(int(SettingsStore::MaxFileSize) - content.size(), ' ');
    return writeFile(path, content) ? nothingElse() : Untouched();
}

Untouched sparseTerabyte(const QString &path)
{
    return HostileFiles::makeSparseTerabyte(path, Foreign) ? nothingElse() : Untouched();
}

Untouched garbledFile(const QString &path)
{
    return writeFile(path, garbled()) ? nothingElse() : Untouched();
}

void restoreTemporaryFolder(const QByteArray &previous)
{
    // Null means the variable was not set before, so it is removed again; putting the null value
    // back would leave it set but empty.
    if (previous.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", previous);
}

// Twice each, in a process of its own: what cannot be done is said once.
const ChildCase::Table children = {
    { QStringLiteral("keep twice"),
      [] {
          // Each statement has a store of its own, gone at the semicolon, so the message must be
          // held back across the stores of a process and not just within one.
          SettingsStore().writeOptions(changed());
          SettingsStore().setValue(QStringLiteral("new"), 1);
      } },
    { QStringLiteral("read twice"),
      [] {
          SettingsStore().readOptions();
          SettingsStore().value(QStringLiteral("new"));
      } },
};

} // namespace

class TestSettingsStore : public QObject
{
    Q_OBJECT

private slots:
    // Whatever a case left, a link or a folder without write permission
    // among it.
    void cleanup()
    {
        // Write permission comes back first, since entries cannot be removed from a folder that
        // lacks it.
        QFile::setPermissions(settingsFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                      | QFileDevice::ExeOwner);
        QDir(settingsFolder()).removeRecursively();
        QDir(elsewhere(QString())).removeRecursively();
        // Tests count messages in the trace file, and lines left by an earlier case would be
        // counted too.
        QFile::remove(TestFiles::traceFile());
    }

    void writtenOptionsAreReadBack()
    {
        SettingsStore().writeOptions(changed());

        QCOMPARE(bytesOf(SettingsStore().readOptions()), bytesOf(changed()));
        QCOMPARE(SettingsStore().value(QStringLiteral("new")), QVariant());
    }

    void eachSpoiledValueFallsBackAlone_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("expected");

        Options defaultKey = changed();
        defaultKey.input_key = Options().input_key;
        // expected is changed() with one flag turned to true. The others stay false, so a spoiled
        // value that resets its neighbours is caught as well as one that is taken for false.
        const auto flagRows = [](const char *key, Options expected) {
            for (const char *value : { "yes", "1", "TRUE", "" })
                QTest::addRow("%s=%s", key, value)
                        << QString::fromLatin1(key) << QVariant(QString::fromLatin1(value))
                        << bytesOf(expected);
            QTest::addRow("%s missing", key)
                    << QString::fromLatin1(key) << QVariant() << bytesOf(expected);
            QTest::addRow("%s a list", key)
                    << QString::fromLatin1(key) << QVariant(QStringList({ "false", "false" }))
                    << bytesOf(expected);
        };
        Options expected = changed();
        expected.results_show_applications = true;
        flagRows("results_show_applications", expected);
        expected = changed();
        expected.results_show_contacts = true;
        flagRows("results_show_contacts", expected);
        expected = changed();
        expected.keystroke_activates_input = true;
        flagRows("keystroke_activates_input", expected);
        expected = changed();
        expected.shake_activates_input = true;
        flagRows("shake_activates_input", expected);
        expected = changed();
        expected.learn_handwriting = true;
        flagRows("learn_handwriting", expected);
        // 256 and -1 lie just outside the range of one byte; the other texts are not plain decimal
        // whole numbers, and 49.5 must not be cut to 49.
        for (const char *value : { "256", "-1", "0x41", "A", "", "49.5" })
            QTest::addRow("input_key=%s", value)
                    << QStringLiteral("input_key") << QVariant(QString::fromLatin1(value))
                    << bytesOf(defaultKey);
        QTest::newRow("input_key missing")
                << QStringLiteral("input_key") << QVariant() << bytesOf(defaultKey);
        // Zero is a valid value and must be kept. toInt also gives 0 for text it cannot convert,
        // so the number alone does not tell a good value from a spoiled one.
        Options zeroKey = changed();
        zeroKey.input_key = 0;
        QTest::newRow("input_key=0")
                << QStringLiteral("input_key") << QVariant(QStringLiteral("0")) << bytesOf(zeroKey);
    }

    void eachSpoiledValueFallsBackAlone()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        QFETCH(QByteArray, expected);
        SettingsStore().writeOptions(changed());
        {
            SettingsStore store;
            if (value.isValid())
                store.setValue(key, value);
            else
                store.remove(key);
        }

        QCOMPARE(bytesOf(SettingsStore().readOptions()), expected);
    }

    void nothingStoredGivesTheDefaults()
    {
        SettingsStore().setValue(QStringLiteral("new"), 1);

        QCOMPARE(bytesOf(SettingsStore().readOptions()), bytesOf(Options()));
    }

    // The same file as Qt's own store of the same names, each way.
    void sameFileAsQtStore()
    {
        SettingsStore().writeOptions(changed());
        QCOMPARE(QSettings(QStringLiteral("Morvane"), QStringLiteral("Zintaro"))
                         .value(QStringLiteral("input_key"))
                         .toInt(),
                 0xA7);
        // The temporary QSettings writes when it is destroyed at the end of the statement, so the
        // stores below find the address in the file. The options must survive that write by Qt.
        QSettings(QStringLiteral("Morvane"), QStringLiteral("Zintaro"))
                .setValue(QStringLiteral("urls/store"),
                          QStringLiteral("https://apps.example.com/"));

        QCOMPARE(SettingsStore().value(QStringLiteral("urls/store")).toString(),
                 QStringLiteral("https://apps.example.com/"));
        QCOMPARE(bytesOf(SettingsStore().readOptions()), bytesOf(changed()));
    }

    void readsAsQtReads_data() { addContents(); }

    // Every key Qt finds, and every key of the launcher's, has the value Qt
    // gives it. Qt parses a file lazily, and once a garbled file has been
    // parsed whole it finds keys that it did not find before: the keys are
    // listed from another copy.
    void readsAsQtReads()
    {
        QFETCH(QByteArray, content);
        const QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("qt.conf"));
        const QString listed = folder.filePath(QStringLiteral("listed.conf"));
        QVERIFY(writeContent(settingsPath(), content) && writeContent(copy, content)
                && writeContent(listed, content));
        const QSettings qt(copy, QSettings::IniFormat);
        const SettingsStore store;

        QStringList keys = QSettings(listed, QSettings::IniFormat).allKeys();
        // Guards against an empty comparison: content with bytes in it, the garbled one too, must
        // give Qt at least one key, and no file or an empty file none.
        QCOMPARE(keys.isEmpty(), content.isEmpty());
        // Keys that the content lacks are compared too; both sides must then give an invalid
        // QVariant. A key listed twice is just compared twice.
        keys << QStringLiteral("new") << QStringLiteral("results_show_applications")
             << QStringLiteral("results_show_contacts")
             << QStringLiteral("keystroke_activates_input")
             << QStringLiteral("shake_activates_input") << QStringLiteral("input_key")
             << QStringLiteral("urls/store") << QStringLiteral("urls/contact");
        for (const QString &key : qAsConst(keys))
            QCOMPARE(store.value(key), qt.value(key));
    }

    void writesAsQtWrites_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        const QByteArray contents[] = { QByteArray(), writtenByQt(), HandEdited, garbled() };
        const char *contentNames[] = { "no file", "written by Qt", "edited by hand", "garbled" };
        const std::tuple<const char *, QString, QVariant> changes[] = {
            { "new", QStringLiteral("new"), 1 },
            { "flag", QStringLiteral("shake_activates_input"), false },
            { "key", QStringLiteral("input_key"), 0xFF },
            { "address", QStringLiteral("urls/contact"),
              QStringLiteral("https://help.example.net/write?to=us&lang=en") },
            { "removed", QStringLiteral("input_key"), QVariant() },
            { "cleared", QString(), QVariant() },
        };
        // Four contents times six changes make 24 rows. The two arrays and this 4 belong together:
        // a new content needs an entry in each and a higher bound.
        for (int i = 0; i < 4; ++i)
            for (const auto &[name, key, value] : changes)
                QTest::addRow("%s, %s", contentNames[i], name) << contents[i] << key << value;
    }

    // Byte for byte what Qt writes into a file of the same content.
    void writesAsQtWrites()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        const QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("qt.conf"));
        QVERIFY(writeContent(settingsPath(), content) && writeContent(copy, content));
        {
            QSettings qt(copy, QSettings::IniFormat);
            change(qt, key, value);
        }
        {
            SettingsStore store;
            change(store, key, value);
        }

        QCOMPARE(readFile(settingsPath()), readFile(copy));
    }

    void plantedFiles_data()
    {
        QTest::addColumn<Plant>("plant");
        // The read column is what the first store must give before anything is written, and
        // written tells whether a file must take the place of the planted name. For the link to a
        // settings file the defaults show that the target's key 7 was not read.
        QTest::addColumn<QByteArray>("read");
        QTest::addColumn<bool>("written");
        const QByteArray defaults = bytesOf(Options());
        QTest::newRow("link to a settings file") << Plant(linkToForeign) << defaults << true;
        QTest::newRow("link to an endless device")
                << Plant(linkToEndlessDevice) << defaults << true;
        QTest::newRow("link to a FIFO") << Plant(linkToFifo) << defaults << true;
        QTest::newRow("FIFO") << Plant(fifo) << defaults << true;
        QTest::newRow("folder") << Plant(folder) << defaults << false;
        QTest::newRow("beyond the bound") << Plant(beyondTheBound) << defaults << true;
        QTest::newRow("sparse terabyte") << Plant(sparseTerabyte) << defaults << true;
        QTest::newRow("garbled") << Plant(garbledFile) << defaults << true;
        // A file with another name is read, as the file it is.
        QTest::newRow("hard link") << Plant(hardLinkToForeign) << bytesOf(foreignOptions()) << true;
        if (::geteuid() == 0)
            QTest::newRow("other owner") << Plant(otherOwner) << bytesOf(foreignOptions()) << true;
    }

    // Read, it ends at once; written, the name at the path becomes a file
    // of the store's own, and nothing else in the folder or elsewhere
    // changes.
    void plantedFiles()
    {
        QFETCH(Plant, plant);
        QFETCH(QByteArray, read);
        QFETCH(bool, written);
        QVERIFY(QDir().mkpath(settingsFolder()));
        const Untouched untouched = plant(settingsPath());
        // Here the function is only tested for being set; it is called further down, once the
        // store has read and written.
        QVERIFY(untouched);

        QCOMPARE(bytesOf(SettingsStore().readOptions()), read);
        SettingsStore().writeOptions(changed());

        QVERIFY(untouched());
        QCOMPARE(typeOf(settingsPath()), mode_t(written ? S_IFREG : S_IFDIR));
        QCOMPARE(bytesOf(SettingsStore().readOptions()), bytesOf(written ? changed() : Options()));
        // System makes the list include FIFOs and broken links, and Hidden the names that start
        // with a dot, so a lock or temporary file left beside the settings would show.
        QCOMPARE(QDir(settingsFolder())
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                    | QDir::System),
                 QStringList({ QStringLiteral("Zintaro.conf") }));
    }

    void unwritableFolderIsSaidOnce_data()
    {
        QTest::addColumn<bool>("permissionOnly");
        // Root writes into a folder without write permission all the same.
        if (::geteuid() != 0)
            QTest::newRow("folder without write permission") << true;
        QTest::newRow("folder the system lets nobody write into") << false;
    }

    void unwritableFolderIsSaidOnce()
    {
        QFETCH(bool, permissionOnly);
        const QTemporaryDir config;
        const QString folder = config.filePath(QStringLiteral("Morvane"));
        if (permissionOnly)
            QVERIFY(QDir().mkpath(folder)
                    && QFile::setPermissions(folder,
                                             QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        else
            QVERIFY(HostileFiles::makeLink(QStringLiteral("/sys/fs"), folder));
        // Qt takes the user's settings folder from XDG_CONFIG_HOME, so the child meets the folder
        // prepared here and this process keeps its own.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());

        const ChildCase::Result result =
                ChildCase::run(QStringLiteral("keep twice"), QDir::currentPath(), environment);

        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err.count(CannotKeep), 1);
        QCOMPARE(readFile(TestFiles::traceFile()).count(CannotKeep), 1);
    }

    void unreadFileIsSaidOnce()
    {
        // Nobody writes into this FIFO, so a store that opened it in the plain way would wait and
        // the child would not end by itself.
        QVERIFY(QDir().mkpath(settingsFolder()) && HostileFiles::makePipe(settingsPath()));

        const ChildCase::Result result =
                ChildCase::run(QStringLiteral("read twice"), QDir::currentPath());

        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.err.count(NotRead), 1);
        QCOMPARE(readFile(TestFiles::traceFile()).count(NotRead), 1);
    }

    // Without a copy Qt has not seen the file: writing would lose what it
    // holds, and Qt would lock a file in the working folder.
    void withoutPrivateCopyNothingIsWritten()
    {
        // TMPDIR will name a regular file, in which no folder can be made, so the store gets no
        // place for its copy.
        const QString notAFolder = elsewhere(QStringLiteral("file"));
        QVERIFY(writeFile(settingsPath(), Foreign) && writeFile(notAFolder, ""));
        const QByteArray previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(notAFolder));
        const Options read = SettingsStore().readOptions();
        SettingsStore().writeOptions(changed());
        // Put back before the checks, since a failing QCOMPARE returns at once and would leave
        // TMPDIR wrong for the tests that follow.
        restoreTemporaryFolder(previous);

        QCOMPARE(bytesOf(read), bytesOf(Options()));
        QCOMPARE(readFile(settingsPath()), Foreign);
        // Two stores ran into it, one for reading and one for writing, and still one message is
        // expected.
        QCOMPARE(readFile(TestFiles::traceFile()).count("no private copy"), 1);
        QCOMPARE(QDir::current()
                         .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                         .filter(QStringLiteral(".lock")),
                 QStringList());
    }

    // Qt then names no temporary folder at all.
    void missingTemporaryFolderIsNotTheRoot()
    {
        QVERIFY(writeFile(settingsPath(), Foreign));
        const QByteArray previous = qgetenv("TMPDIR");
        // elsewhere makes only the outer folder, so this path does not exist. Unlike the regular
        // file in the test above, it must not keep the settings from being read.
        qputenv("TMPDIR", QFile::encodeName(elsewhere(QStringLiteral("missing"))));
        const SettingsStore store;
        restoreTemporaryFolder(previous);

        QCOMPARE(bytesOf(store.readOptions()), bytesOf(foreignOptions()));
        // A folder name put after an empty temporary path and a slash would land in the root
        // folder.
        QCOMPARE(QDir::root().entryList({ QStringLiteral("zintaro-settings-*") }, QDir::Dirs),
                 QStringList());
    }

    // Qt's copy lies in a folder of its own, for its owner only, and goes
    // with the store.
    void privateCopyIsPrivateAndGoes()
    {
        const QTemporaryDir temporary;
        const QByteArray previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
        {
            SettingsStore store;
            store.setValue(QStringLiteral("new"), 1);
            const QStringList folders =
                    QDir(temporary.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
            QCOMPARE(folders.size(), 1);
            const QString folder = temporary.filePath(folders.first());
            QCOMPARE(permissionsOf(folder), mode_t(0700));
            QCOMPARE(permissionsOf(folder + QStringLiteral("/Zintaro.conf")), mode_t(0600));
        }
        restoreTemporaryFolder(previous);

        QVERIFY(QDir(temporary.path())
                        .isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden
                                 | QDir::System));
        // Read through a new store, so the value had reached the settings file before the private
        // copy was removed.
        QCOMPARE(SettingsStore().value(QStringLiteral("new")).toInt(), 1);
    }
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestSettingsStore, children)

#include "tst_settingsstore.moc"
