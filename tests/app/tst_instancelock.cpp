/*
 * Checks that one launcher at a time holds the lock of a display, and what becomes of a lock path
 * that is stale, foreign or unusable. InstanceLock is tried in this process, against child
 * processes that run one of the Children cases from this same binary, and through
 * ResidentLauncher, which starts the real program on a lock path or runtime folder prepared by
 * plant() or prepare(). The lock's path follows from XDG_RUNTIME_DIR, DISPLAY and WAYLAND_DISPLAY,
 * so the environment is state the tests share: whoever changes it must put it back for the next
 * test.
 */
#include "app/instancelock.h"
#include "hostilefiles.h"
#include "residentlauncher.h"
#include "testfiles.h"
#include "testmain.h"

#include <cstdlib>
#include <memory>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

// Ends without releasing its lock, as a launcher that is killed does.
const ChildCase::Table Children = {
    { QStringLiteral("take-and-vanish"),
      [] {
          InstanceLock lock;
          // _Exit() runs no destructors, so the lock object is not torn down and its file stays.
          // The parent takes 0 as proof that the lock had been taken.
          std::_Exit(lock.take() == InstanceLock::Result::Taken ? 0 : 3);
      } },
    // Holds the lock until its standard input closes.
    { QStringLiteral("take-and-hold"),
      [] {
          InstanceLock lock;
          if (lock.take() != InstanceLock::Result::Taken)
              std::_Exit(3);
          std::fputs("taken\n", stdout);
          // Standard output is a pipe here and therefore buffered; without the flush the parent
          // would wait for the line while this process waits in read().
          std::fflush(stdout);
          char byte = 0;
          while (::read(STDIN_FILENO, &byte, 1) > 0) { }
          std::_Exit(0);
      } },
};

QString defaultPath()
{
    return QFile::decodeName(QByteArray::fromStdString(InstanceLock::defaultPath()));
}

QString lockPath(const QByteArray &x, const QByteArray &wayland)
{
    // Both variables stay set after the call; cleanup() removes them. An empty array leaves a
    // variable set but empty, not unset.
    qputenv("DISPLAY", x);
    qputenv("WAYLAND_DISPLAY", wayland);
    return defaultPath();
}

// What a start may find at the lock's path with no launcher holding it: what
// a crash or a full disk leaves, what someone put there, and a lock that
// another host's launcher wrote in a folder the two share.
enum class Planted {
    Empty,
    Garbled,
    Folder,
    DanglingLink,
    LinkToFile,
    OtherHost,
    Fifo,
    LinkToEndlessDevice,
    LinkToHugeFile
};

const QByteArray OtherFile = "somebody else's file\n";
// As large as the launcher ever got, reading a lock without a line end.
constexpr qint64 HugeFileSize = 300LL * 1024 * 1024;
// Below the 300 MiB of the huge file, so a launcher that read the whole file into memory would go
// over it: 200 * 1024 kB is 200 MiB.
constexpr qint64 MaxPeakKilobytes = 200 * 1024;

// Where a link leads, beside the lock's folder.
QString targetOf(const QString &lock)
{
    return QFileInfo(lock).absolutePath() + QStringLiteral("/../link-target");
}

bool plant(Planted what, const QString &lock)
{
    const QString target = targetOf(lock);
    switch (what) {
    case Planted::Empty:
        return writeFile(lock, QByteArray());
    case Planted::Garbled:
        // The length is given because the text has a NUL inside, at which a plain C string would
        // end. It counts the 14 bytes written here and the closing NUL.
        return writeFile(lock, QByteArray("\xff\x01garbled\0lock", 15));
    case Planted::Folder:
        return QDir().mkpath(lock);
    case Planted::DanglingLink:
        return HostileFiles::makeLink(target, lock);
    case Planted::LinkToFile:
        return writeFile(target, OtherFile) && HostileFiles::makeLink(target, lock);
    case Planted::OtherHost:
        // The process id belongs to a running process, this test, so a launcher that looked at the
        // id alone would take the lock for held.
        return writeFile(lock,
                         QByteArray::number(QCoreApplication::applicationPid())
                                 + "\nzintaro\nanother-host.example\n");
    case Planted::Fifo:
        return HostileFiles::makePipe(lock);
    case Planted::LinkToEndlessDevice:
        return HostileFiles::makeLinkToEndlessDevice(lock);
    case Planted::LinkToHugeFile: {
        QFile file(target);
        // Eleven bytes of text, then zeros up to 300 MiB from resize(): a search for a line end
        // finds none before the end of the file.
        return file.open(QIODevice::WriteOnly) && file.write("no line end") > 0
                && file.resize(HugeFileSize) && HostileFiles::makeLink(target, lock);
    }
    }
    return false;
}

// A link's target is as it was.
void verifyTargetLeftAlone(Planted what, const QString &lock)
{
    const QString target = targetOf(lock);
    if (what == Planted::LinkToFile)
        QCOMPARE(readFile(target), OtherFile);
    if (what == Planted::LinkToHugeFile)
        QCOMPARE(QFileInfo(target).size(), HugeFileSize);
    if (what == Planted::DanglingLink)
        QVERIFY(!QFileInfo::exists(target));
    if (what == Planted::LinkToEndlessDevice) {
        struct stat status = {};
        QVERIFY(::stat("/dev/zero", &status) == 0 && S_ISCHR(status.st_mode));
    }
}

QString userName()
{
    const passwd *user = ::getpwuid(::geteuid());
    return user ? QString::fromLocal8Bit(user->pw_name) : QString();
}

// Qt's runtime folder where XDG_RUNTIME_DIR is not set, in a temporary
// folder of the test's, and how it may be unusable: anyone may have made
// it first.
enum class RuntimeFolder { Missing, File, LinkToFolder, OpenToOthers, OtherOwner };

bool prepare(RuntimeFolder how, const QString &folder, const QString &elsewhere)
{
    switch (how) {
    case RuntimeFolder::Missing:
        return true;
    case RuntimeFolder::File:
        return writeFile(folder, "not a folder\n");
    case RuntimeFolder::LinkToFolder:
        return QDir().mkpath(elsewhere) && HostileFiles::makeLink(elsewhere, folder);
    case RuntimeFolder::OpenToOthers:
        // mkpath() is subject to the umask, so the open permissions are set afterwards.
        return QDir().mkpath(folder) && ::chmod(QFile::encodeName(folder).constData(), 0777) == 0;
    case RuntimeFolder::OtherOwner:
        // Giving a folder away takes root, which is why the row for this case is added only then.
        return QDir().mkpath(folder)
                && ::chown(QFile::encodeName(folder).constData(), 65534, 65534) == 0;
    }
    return false;
}

QStringList locksIn(const QString &folder)
{
    // The filters let in hidden and special entries too, so a pipe or a broken link with a lock's
    // name would be counted. A folder that does not exist gives an empty list.
    return QDir(folder).entryList({ QStringLiteral("zintaro-*.lock") },
                                  QDir::AllEntries | QDir::Hidden | QDir::System);
}

} // namespace

Q_DECLARE_METATYPE(Planted)
Q_DECLARE_METATYPE(RuntimeFolder)

class TestInstanceLock : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

    // One lock per display, however the display is written; a display's
    // name never leaves the runtime folder.
    void oneLockPerDisplay_data()
    {
        QTest::addColumn<QByteArray>("x");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("sameAsX");
        QTest::addColumn<QByteArray>("sameAsWayland");
        QTest::addColumn<bool>("same");
        QTest::newRow("screen of a display")
                << QByteArray(":0") << QByteArray() << QByteArray(":0.0") << QByteArray() << true;
        QTest::newRow("unix socket")
                << QByteArray(":0") << QByteArray() << QByteArray("unix:0") << QByteArray() << true;
        QTest::newRow("other display")
                << QByteArray(":0") << QByteArray() << QByteArray(":1") << QByteArray() << false;
        // The X displays differ, yet the Wayland name alone decides.
        QTest::newRow("Wayland before X") << QByteArray(":0") << QByteArray("wayland-0")
                                          << QByteArray(":1") << QByteArray("wayland-0") << true;
        QTest::newRow("other compositor") << QByteArray() << QByteArray("wayland-0") << QByteArray()
                                          << QByteArray("wayland-1") << false;
        QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                              << true;
        // Taken literally, the slashes and dots would lead out of the runtime folder; the folder
        // check in the test catches that.
        QTest::newRow("socket path") << QByteArray() << QByteArray("../../elsewhere/wayland-0")
                                     << QByteArray() << QByteArray("wayland-0") << false;
    }

    void oneLockPerDisplay()
    {
        QFETCH(QByteArray, x);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, sameAsX);
        QFETCH(QByteArray, sameAsWayland);
        QFETCH(bool, same);
        // Kept before the second call, which changes the environment that the path is derived
        // from.
        const QString path = lockPath(x, wayland);
        QCOMPARE(lockPath(sameAsX, sameAsWayland) == path, same);
        QCOMPARE(QFileInfo(path).absolutePath(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    }

    // However long ago the launcher started; the kernel tells who holds it.
    void heldUntilReleased()
    {
        QProcess holder;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The variable picks the case that this same program runs as a child, in place of its
        // tests.
        environment.insert(ChildCase::EnvName, QStringLiteral("take-and-hold"));
        holder.setProcessEnvironment(environment);
        holder.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(holder.waitForStarted());
        // Also stops waiting when the child has ended, as it does with 3 when it cannot take the
        // lock; the comparison below then fails on an empty line.
        QTRY_VERIFY(holder.canReadLine() || holder.state() == QProcess::NotRunning);
        QCOMPARE(holder.readLine(), QByteArray("taken\n"));
        QFile file(defaultPath());
        // The time goes three days back: a lock judged by its age would now look stale, although
        // its holder still runs. Opening for reading and writing leaves the content alone.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                 QFileDevice::FileModificationTime));
        file.close();

        InstanceLock second;
        QCOMPARE(second.take(), InstanceLock::Result::HeldByAnother);
        QCOMPARE(second.holder(), holder.processId());
        holder.closeWriteChannel();
        QVERIFY(holder.waitForFinished());
        QCOMPARE(holder.exitCode(), 0);
        QCOMPARE(second.take(), InstanceLock::Result::Taken);
        QCOMPARE(readFile(defaultPath()).split('\n').first(),
                 QByteArray::number(QCoreApplication::applicationPid()));
    }

    // A launcher killed or ended by an assertion leaves its lock behind.
    void lockOfAProcessThatIsGoneIsTakenOver()
    {
        QCOMPARE(ChildCase::run(QStringLiteral("take-and-vanish"), QDir::currentPath()).exitCode,
                 0);
        // Without this check the test could pass on a lock that the child had released.
        QVERIFY(QFile::exists(defaultPath()));

        InstanceLock lock;
        QCOMPARE(lock.take(), InstanceLock::Result::Taken);
        QCOMPARE(lock.holder(), QCoreApplication::applicationPid());
    }

    void folderThatCannotHoldALock()
    {
        qputenv("XDG_RUNTIME_DIR",
                QDir::current().filePath(QStringLiteral("missing")).toLocal8Bit());
        InstanceLock lock;
        QCOMPARE(lock.take(), InstanceLock::Result::Unavailable);
        // cleanup() resets the two display variables only, so the runtime folder is put back here
        // for the tests that follow.
        qputenv("XDG_RUNTIME_DIR",
                QDir::current().filePath(QStringLiteral("xdg_runtime_dir")).toLocal8Bit());
    }

    // A lock no launcher holds is stale, whatever is at its path: the real
    // program replaces it with a lock of its own, without waiting, reading
    // without end or writing through a link, and a later start finds it.
    void plantedLockIsTakenOver_data()
    {
        QTest::addColumn<Planted>("planted");
        QTest::newRow("empty") << Planted::Empty;
        QTest::newRow("garbled") << Planted::Garbled;
        QTest::newRow("folder") << Planted::Folder;
        QTest::newRow("dangling link") << Planted::DanglingLink;
        QTest::newRow("link to another file") << Planted::LinkToFile;
        QTest::newRow("another host's") << Planted::OtherHost;
        QTest::newRow("FIFO") << Planted::Fifo;
        QTest::newRow("link to /dev/zero") << Planted::LinkToEndlessDevice;
        QTest::newRow("link to a huge file") << Planted::LinkToHugeFile;
    }

    void plantedLockIsTakenOver()
    {
        QFETCH(Planted, planted);
        const QString none = QDir::current().filePath(QStringLiteral("none"));
        ResidentLauncher launcher(none, none, none);
        // The launcher has a runtime folder of its own, but the file name is the one this process
        // works out, so both must see the same display.
        const QString lock =
                launcher.runtimeFolder() + QLatin1Char('/') + QFileInfo(defaultPath()).fileName();
        QVERIFY(plant(planted, lock));
        QVERIFY(launcher.start());
        QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));
        // VmHWM is the peak, so memory that was taken and given back before this point shows too.
        QVERIFY(ProcessStat::statusKilobytes(launcher.processId(), "VmHWM") < MaxPeakKilobytes);

        verifyTargetLeftAlone(planted, lock);
        struct stat status = {};
        // lstat() looks at the link itself; stat() would follow a link left in place to a regular
        // file and pass.
        QVERIFY(::lstat(QFile::encodeName(lock).constData(), &status) == 0);
        QVERIFY2(S_ISREG(status.st_mode), "the lock is no file of its own");
        QCOMPARE(readFile(lock).split('\n').first(), QByteArray::number(launcher.processId()));

        ResidentLauncher again(none, none, none);
        // A second start in the same session must find the new lock, end by itself with 0 and
        // leave the first one running.
        again.joinSessionOf(launcher);
        QVERIFY(again.start(launcher.folder()));
        QVERIFY(again.waitForEnd(3 * ResidentLauncher::StartDeadline));
        QCOMPARE(again.exitCode(), 0);
        QVERIFY(launcher.isRunning());
    }

    // Without XDG_RUNTIME_DIR the lock goes into Qt's runtime folder, made
    // for the user alone; one the user does not own alone holds no lock, and
    // the launcher runs unchecked and says so.
    void runtimeFolderOfTheUsersOwn_data()
    {
        QTest::addColumn<RuntimeFolder>("how");
        QTest::addColumn<bool>("usable");
        QTest::newRow("missing, made") << RuntimeFolder::Missing << true;
        QTest::newRow("a file") << RuntimeFolder::File << false;
        QTest::newRow("a link to a folder") << RuntimeFolder::LinkToFolder << false;
        QTest::newRow("open to others") << RuntimeFolder::OpenToOthers << false;
        if (::geteuid() == 0)
            QTest::newRow("another owner's") << RuntimeFolder::OtherOwner << false;
    }

    void runtimeFolderOfTheUsersOwn()
    {
        QFETCH(RuntimeFolder, how);
        QFETCH(bool, usable);
        const QTemporaryDir base(QDir::current().filePath(QStringLiteral("row-XXXXXX")));
        const QString temporary = base.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(temporary));
        // Qt's fallback is a folder named runtime- and the user's name under the temporary folder,
        // which TMPDIR moves into this row's own base.
        const QString folder = temporary + QStringLiteral("/runtime-") + userName();
        const QString elsewhere = base.filePath(QStringLiteral("elsewhere"));
        QVERIFY(prepare(how, folder, elsewhere));
        const QString none = QDir::current().filePath(QStringLiteral("none"));
        ResidentLauncher launcher(none, none, none);
        launcher.removeVariable(QStringLiteral("XDG_RUNTIME_DIR"));
        launcher.setVariable(QStringLiteral("TMPDIR"), temporary);
        QVERIFY(launcher.start());
        QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));

        QCOMPARE(launcher.output().count("not checking for another launcher"), usable ? 0 : 1);
        QCOMPARE(locksIn(folder).size(), usable ? 1 : 0);
        QCOMPARE(locksIn(elsewhere), QStringList());
        // A lock path built from an empty folder name would start at the root.
        QCOMPARE(locksIn(QStringLiteral("/")), QStringList());
        // Qt's permission bits use one hex digit per class, the last two for group and others: a
        // folder for the user alone reads 0x7700, and 0x7700 & 0x0077 is 0.
        if (usable)
            QCOMPARE(int(QFileInfo(folder).permissions() & 0x0077), 0);
    }
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestInstanceLock, Children)

#include "tst_instancelock.moc"
