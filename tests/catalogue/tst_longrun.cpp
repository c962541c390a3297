#include "catalogue/cataloguewatcher.h"

#include "cataloguefixtures.h"
#include "processstat.h"
#include "residentlauncher.h"
#include "testmain.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QRegularExpression>

using CatalogueFixtures::card;
using CatalogueFixtures::writeFile;

namespace {

constexpr int Applications = 500;
constexpr int Contacts = 500;
// What a rebuild may add to the trace and to standard error: a few lines,
// whatever the number of entries.
constexpr int MostBytesPerRebuild = 4096;

// A user namespace of its own, in which the kernel's inotify limits can be
// lowered for the launcher alone; the limits of the machine stay as they are.
QStringList withinLimit(const QString &limit, int value)
{
    return { QStringLiteral("unshare"),
             QStringLiteral("--user"),
             QStringLiteral("--map-root-user"),
             QStringLiteral("sh"),
             QStringLiteral("-c"),
             QStringLiteral("echo %1 > /proc/sys/user/%2 && exec \"$0\"").arg(value).arg(limit) };
}

bool userNamespacesWork()
{
    QProcess probe;
    probe.start(QStringLiteral("unshare"),
                { QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                  QStringLiteral("true") });
    return probe.waitForFinished() && probe.exitStatus() == QProcess::NormalExit
            && probe.exitCode() == 0;
}

// The folder watches the kernel holds for a process, from its inotify
// descriptors' information.
int inotifyWatches(qint64 pid)
{
    int watches = 0;
    QDirIterator descriptors(QStringLiteral("/proc/%1/fdinfo").arg(pid), QDir::Files);
    while (descriptors.hasNext()) {
        const QByteArray info = TestFiles::readFile(descriptors.next());
        watches += info.count("inotify wd:");
    }
    return watches;
}

// Each build ends with the contacts, counted in one message.
int buildsEnded(const ResidentLauncher &launcher)
{
    return launcher.output().count("Creating:");
}

} // namespace

// Bounded while it runs for weeks: watches the system refuses, traces that
// would grow with the catalogue at every rebuild, and folders that come and
// go.
class TestLongRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refusedWatchesAreMadeUpForSlowly_data();
    void refusedWatchesAreMadeUpForSlowly();
    void rebuildAddsCountsNotLines();
    void removedTreeIsLetGo();

private:
    QString applications() const { return m_folder.filePath(QStringLiteral("applications")); }
    QString contacts() const { return m_folder.filePath(QStringLiteral("contacts")); }

    QTemporaryDir m_folder;
};

void TestLongRun::initTestCase()
{
    for (int i = 0; i < Applications; ++i)
        QVERIFY(writeFile(applications() + QStringLiteral("/app%1.desktop").arg(i),
                          "Name=App " + QByteArray::number(i) + "\nExec=true\n"));
    for (int i = 0; i < Contacts; ++i)
        QVERIFY(writeFile(contacts() + QStringLiteral("/card%1.vcf").arg(i),
                          card("FN:Per " + QByteArray::number(i) + "\r\nTEL:+1\r\n")));
}

void TestLongRun::refusedWatchesAreMadeUpForSlowly_data()
{
    QTest::addColumn<QString>("limit");
    QTest::addColumn<int>("value");
    QTest::addColumn<QByteArray>("said");
    QTest::addColumn<bool>("waitForNewApplication");

    QTest::newRow("no inotify instance left")
            << "max_inotify_instances" << 0 << QByteArray("no inotify instance") << false;
    QTest::newRow("no inotify watch left")
            << "max_inotify_watches" << 1 << QByteArray("no inotify watch") << true;
}

// Qt's watcher, refused, polled every file for as long as the launcher ran;
// refused watches of the folders, nothing was ever noticed again.
void TestLongRun::refusedWatchesAreMadeUpForSlowly()
{
    QFETCH(QString, limit);
    QFETCH(int, value);
    QFETCH(QByteArray, said);
    QFETCH(bool, waitForNewApplication);
    if (!userNamespacesWork())
        QSKIP("this system gives no user namespace to lower the inotify limits in");
    ResidentLauncher launcher(applications(), contacts(), QString());
    launcher.runThrough(withinLimit(limit, value));
    QVERIFY(launcher.start());
    QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));
    QTRY_VERIFY_WITH_TIMEOUT(buildsEnded(launcher) == 1, 20000);

    // Left alone while it is measured: every call it answers costs it time.
    const double before = ProcessStat::of(launcher.processId()).processorSeconds();
    QElapsedTimer idle;
    idle.start();
    QVERIFY(!launcher.waitForEnd(3000));
    const double used = ProcessStat::of(launcher.processId()).processorSeconds() - before;
    QVERIFY(launcher.answers());
    QVERIFY2(used < 0.01 * idle.elapsed() / 1000.0, qPrintable(QString::number(used)));
    const QByteArray trace = TestFiles::readFile(TestFiles::traceFile(launcher.folder()));
    QCOMPARE(trace.count("\"CW-1\""), 1);
    QCOMPARE(trace.count(said), 1);
    QCOMPARE(launcher.output().count("are looked for every 30 seconds instead"), 1);

    if (!waitForNewApplication)
        return;
    QVERIFY(writeFile(applications() + QStringLiteral("/zeta.desktop"), "Name=Zeta\n"));
    const auto removeZeta = qScopeGuard(
            [this] { QFile::remove(applications() + QStringLiteral("/zeta.desktop")); });
    QTRY_VERIFY_WITH_TIMEOUT(buildsEnded(launcher) >= 2, CatalogueWatcher::LookAgainMs + 15000);
    QCOMPARE(launcher.output().count("are looked for every 30 seconds instead"), 1);
}

void TestLongRun::rebuildAddsCountsNotLines()
{
    ResidentLauncher launcher(applications(), contacts(), QString());
    QVERIFY(launcher.start());
    QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));
    QTRY_VERIFY_WITH_TIMEOUT(buildsEnded(launcher) == 1, 20000);
    const QString traceFile = TestFiles::traceFile(launcher.folder());
    const int traced = TestFiles::readFile(traceFile).size();
    const int said = launcher.output().size();

    for (int i = 0; i < Applications; ++i)
        QVERIFY(writeFile(applications() + QStringLiteral("/app%1.desktop").arg(i),
                          "Name=App " + QByteArray::number(i) + "\nExec=false\n"));
    for (int i = 0; i < Contacts; ++i)
        QVERIFY(writeFile(contacts() + QStringLiteral("/card%1.vcf").arg(i),
                          card("FN:Per " + QByteArray::number(i) + "\r\nTEL:+2\r\n")));
    QTRY_VERIFY_WITH_TIMEOUT(buildsEnded(launcher) >= 2, 20000);

    const int tracedPerRebuild = TestFiles::readFile(traceFile).size() - traced;
    const int saidPerRebuild = launcher.output().size() - said;
    QVERIFY2(tracedPerRebuild < MostBytesPerRebuild, qPrintable(QString::number(tracedPerRebuild)));
    QVERIFY2(saidPerRebuild < MostBytesPerRebuild, qPrintable(QString::number(saidPerRebuild)));
}

// A folder watched and then removed leaves nothing behind, in the launcher
// or in the kernel.
void TestLongRun::removedTreeIsLetGo()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer keeps what is freed aside, so the resident set cannot show it");
#endif
    const QString tree = contacts() + QStringLiteral("/archive");
    for (int i = 0; i < 100; ++i) {
        for (int j = 0; j < 100; ++j)
            QVERIFY(QDir().mkpath(tree + QStringLiteral("/%1/%2").arg(i).arg(j)));
    }
    ResidentLauncher launcher(applications(), contacts(), QString());
    QVERIFY(launcher.start());
    QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));
    QTRY_VERIFY_WITH_TIMEOUT(inotifyWatches(launcher.processId()) > 10000, 30000);
    const qint64 watching = launcher.residentKilobytes();

    QVERIFY(QDir(tree).removeRecursively());

    QTRY_VERIFY_WITH_TIMEOUT(inotifyWatches(launcher.processId()) < 10, 30000);
    QVERIFY(launcher.staysResident(1000));
    const qint64 after = launcher.residentKilobytes();
    QVERIFY2(after <= watching + 1024,
             qPrintable(QStringLiteral("%1 kB, then %2 kB").arg(watching).arg(after)));
}

ZINTARO_TEST_MAIN(TestLongRun)

#include "tst_longrun.moc"
