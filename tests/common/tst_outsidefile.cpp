/*
 * Checks how OutsideFile treats the different things that can stand at a path: ordinary files,
 * files beyond the bound, pipes, devices, folders and links. Each row carries a setup function
 * that makes its case in a fresh temporary folder and returns the path, or an empty string when
 * that failed. The tests then open the path once and compare the failure text and the bytes. An
 * empty failure means that the file was read.
 */
#include "common/outsidefile.h"

#include "hostilefiles.h"
#include "stdstringtesting.h"
#include "testfiles.h"
#include "testmain.h"
#include "unprivileged.h"

#include <QTemporaryDir>

// Whatever stands at a path, reading it ends at once and holds at most the
// bound; only a regular file within the bound is read.

using Setup = QString (*)(const QDir &folder);
// Needed for QTest to carry the function pointer in a data column and for QFETCH to get it back.
Q_DECLARE_METATYPE(Setup)

namespace {

// Small, so that rows can hit the bound exactly and pass it by one byte.
constexpr std::size_t Bound = 64;

// An empty path tells the caller that writing failed; the tests check for it before they read.
QString file(const QDir &folder, const QByteArray &content)
{
    return TestFiles::writeFile(folder.filePath("file"), content) ? folder.filePath("file")
                                                                  : QString();
}

// Where the maker made its thing, or nothing when it could not.
QString made(const QDir &folder, bool (*maker)(const QString &path))
{
    return maker(folder.filePath("made")) ? folder.filePath("made") : QString();
}

} // namespace

class TestOutsideFile : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void linksRefused_data();
    void linksRefused();
    void unreadableFile();
};

void TestOutsideFile::read_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<std::string>("failure");
    QTest::addColumn<std::string>("bytes");

    // The wrapping in Setup below turns each lambda into a plain function pointer, which is
    // possible only while it captures nothing.
    const std::string full(Bound, 'b');
    QTest::newRow("regular file") << Setup([](const QDir &f) { return file(f, "1 2 3\n"); })
                                  << std::string() << std::string("1 2 3\n");
    QTest::newRow("empty file") << Setup([](const QDir &f) { return file(f, ""); }) << std::string()
                                << std::string();
    // The length is given explicitly, as the text would otherwise end at the zero byte.
    QTest::newRow("zero bytes kept")
            << Setup([](const QDir &f) { return file(f, QByteArray("a\0b", 3)); }) << std::string()
            << std::string("a\0b", 3);
    QTest::newRow("exactly the bound")
            << Setup([](const QDir &f) { return file(f, QByteArray(Bound, 'b')); }) << std::string()
            << full;
    // 65 bytes give no bytes at all rather than the first 64: a file too large is refused, not
    // cut.
    QTest::newRow("one byte beyond")
            << Setup([](const QDir &f) { return file(f, QByteArray(Bound + 1, 'b')); })
            << std::string("larger than the launcher reads") << std::string();
    // A terabyte in size with hardly any disk space used. Reading it to the end to find out its
    // size would take far too long.
    QTest::newRow("huge sparse file") << Setup([](const QDir &f) {
        return made(f, [](const QString &path) { return HostileFiles::makeSparseTerabyte(path); });
    }) << std::string("larger than the launcher reads")
                                      << std::string();
    // Files below /proc report a size of 0, so an empty-looking file still has to be read to learn
    // what it holds.
    QTest::newRow("reports no size, holds a line")
            << Setup([](const QDir &) { return QStringLiteral("/proc/sys/kernel/ostype"); })
            << std::string() << std::string("Linux\n");
    // Here the reported size is no help against the bound; it has to be kept by counting what is
    // actually read.
    QTest::newRow("reports no size, holds more")
            << Setup([](const QDir &) { return QStringLiteral("/proc/self/mountinfo"); })
            << std::string("larger than the launcher reads") << std::string();
    // Opening a pipe for reading normally waits until somebody writes to it. No writer comes here,
    // so such an open would hang the test.
    QTest::newRow("pipe") << Setup([](const QDir &f) { return made(f, HostileFiles::makePipe); })
                          << std::string("not a regular file") << std::string();
    QTest::newRow("link to a pipe")
            << Setup([](const QDir &f) { return made(f, HostileFiles::makeLinkToPipe); })
            << std::string("not a regular file") << std::string();
    // Has no end, so it must be told apart by its kind before reading.
    QTest::newRow("endless device")
            << Setup([](const QDir &f) { return made(f, HostileFiles::makeLinkToEndlessDevice); })
            << std::string("not a regular file") << std::string();
    QTest::newRow("folder") << Setup([](const QDir &f) { return f.path(); })
                            << std::string("not a regular file") << std::string();
    QTest::newRow("missing") << Setup([](const QDir &f) { return f.filePath("missing"); })
                             << std::string("cannot be opened") << std::string();
    // This file opens and counts as regular, but reading from its start fails because no memory is
    // mapped there. It is the way to reach the read error.
    QTest::newRow("regular file that cannot be read")
            << Setup([](const QDir &) { return QStringLiteral("/proc/self/mem"); })
            << std::string("read error") << std::string();
}

void TestOutsideFile::read()
{
    QFETCH(Setup, setup);
    QFETCH(std::string, failure);
    QFETCH(std::string, bytes);
    const QTemporaryDir folder;
    const QString path = setup(QDir(folder.path()));
    QVERIFY(!path.isEmpty());

    const OutsideFile file(path, Bound);

    QCOMPARE(file.failure(), failure);
    QCOMPARE(file.isRead(), failure.empty());
    QCOMPARE(file.bytes(), bytes);
    // The check looks at the kind of file only: it still says yes when the size or a read error
    // stops the reading, and no for what is missing or of another kind.
    QCOMPARE(OutsideFile::isRegularFile(QFile::encodeName(path).toStdString()),
             failure.empty() || failure == "larger than the launcher reads"
                     || failure == "read error");
}

void TestOutsideFile::linksRefused_data()
{
    QTest::addColumn<Setup>("setup");
    QTest::addColumn<std::string>("failure");

    QTest::newRow("regular file") << Setup([](const QDir &f) { return file(f, "1 2 3\n"); })
                                  << std::string();
    // The target is made next to the link and could be read by itself, so the link alone is the
    // reason for the refusal.
    QTest::newRow("link to a regular file") << Setup([](const QDir &f) {
        return made(f, [](const QString &path) {
            return TestFiles::writeFile(path + QStringLiteral(".target"), "1 2 3\n")
                    && HostileFiles::makeLink(path + QStringLiteral(".target"), path);
        });
    }) << std::string("a symbolic link");
    // The link is reported, not the pipe behind it: with links refused, the target's kind plays no
    // part.
    QTest::newRow("link to a pipe")
            << Setup([](const QDir &f) { return made(f, HostileFiles::makeLinkToPipe); })
            << std::string("a symbolic link");
    QTest::newRow("pipe") << Setup([](const QDir &f) { return made(f, HostileFiles::makePipe); })
                          << std::string("not a regular file");
}

// A file of the launcher's own is never read through a link at its path.
void TestOutsideFile::linksRefused()
{
    QFETCH(Setup, setup);
    QFETCH(std::string, failure);
    const QTemporaryDir folder;
    const QString path = setup(QDir(folder.path()));
    QVERIFY(!path.isEmpty());

    const OutsideFile file(path, Bound, OutsideFile::Links::Refused);

    QCOMPARE(file.failure(), failure);
    QCOMPARE(file.bytes(), failure.empty() ? std::string("1 2 3\n") : std::string());
}

void TestOutsideFile::unreadableFile()
{
    const QTemporaryDir folder;
    // A temporary folder is open to its owner only. Opening it up leaves the file's own
    // permissions as the reason for the failure.
    Unprivileged::openToEveryone(folder.path());
    const QString path = file(QDir(folder.path()), "Name=Secret\n");
    QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));

    // Permissions do not hold back the superuser, so the test would fail when run as root without
    // this. The object lives to the end of the function and so covers both checks below.
    const Unprivileged unprivileged;
    const OutsideFile secret(path, Bound);

    QCOMPARE(secret.failure(), std::string("cannot be opened"));
    // A file that cannot be opened does not count as regular, although it is one on disk.
    QVERIFY(!OutsideFile::isRegularFile(QFile::encodeName(path).toStdString()));
}

ZINTARO_TEST_MAIN(TestOutsideFile)

#include "tst_outsidefile.moc"
