/*
 * Drives a real CatalogueWatcher over a temporary folder and counts its changed() signals. init()
 * gives each test a fresh folder with two files and a new watcher on "apps"; the test then
 * attaches a spy, alters the disk and waits for the count. The waits are multiples or fractions of
 * the watcher's own QuietMs and LongestWaitMs, so they follow if those are altered. The spy has to
 * exist before the change, since it counts only signals sent after it was made.
 */
#include "catalogue/cataloguewatcher.h"

#include "cataloguefixtures.h"
#include "testmain.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using CatalogueFixtures::writeFile;

namespace {

// Long enough for a report that is due to have come.
constexpr int Settled = CatalogueWatcher::QuietMs * 4;

} // namespace

class TestCatalogueWatcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void eachChangeIsReported_data();
    void eachChangeIsReported();
    void burstIsReportedOnce();
    void endlessBurstIsReportedAnyway();
    void missingFolderIsSeenWhenItComes();
    void postponedChangeIsReportedAgain();

private:
    QString path(const QString &name) const { return m_folder->filePath(name); }

    std::unique_ptr<QTemporaryDir> m_folder;
    // Declared after the folder and so destroyed before it: the watcher is gone by the time the
    // folder is removed.
    std::unique_ptr<CatalogueWatcher> m_watcher;
};

// Qt runs this before each test function and again before each data row. The files are written
// before watch() is called, so they are the starting state and not a change to report.
void TestCatalogueWatcher::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(writeFile(path("apps/a.desktop"), "Name=Alpha\n"));
    QVERIFY(writeFile(path("apps/sub/b.desktop"), "Name=Bravo\n"));
    m_watcher = std::make_unique<CatalogueWatcher>();
    m_watcher->watch({ path("apps") });
}

void TestCatalogueWatcher::eachChangeIsReported_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("file added") << "add";
    QTest::newRow("file added in a subfolder") << "add-sub";
    QTest::newRow("file rewritten in place") << "rewrite";
    QTest::newRow("file in a subfolder rewritten in place") << "rewrite-sub";
    QTest::newRow("file replaced through a rename") << "replace";
    QTest::newRow("file removed") << "remove";
    QTest::newRow("subfolder made") << "mkdir";
}

void TestCatalogueWatcher::eachChangeIsReported()
{
    QFETCH(QString, change);
    QSignalSpy changed(m_watcher.get(), &CatalogueWatcher::changed);

    if (change == "add") {
        QVERIFY(writeFile(path("apps/c.desktop"), "Name=Charlie\n"));
    } else if (change == "add-sub") {
        QVERIFY(writeFile(path("apps/sub/c.desktop"), "Name=Charlie\n"));
    } else if (change == "rewrite" || change == "rewrite-sub") {
        // ReadWrite does not truncate, and the new text has the same 11 bytes as the old, so
        // neither the file's size nor its name changes. The write may sit in QFile's buffer until
        // the file closes at the end of this branch, before the wait below.
        QFile file(path(change == "rewrite" ? "apps/a.desktop" : "apps/sub/b.desktop"));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.write("Name=Other\n") > 0);
    } else if (change == "replace") {
        // Written beside "apps", not in it, so the rename is the only thing that happens in the
        // watched folder. QFile::rename() refuses to replace an existing file, hence the system
        // call.
        QVERIFY(writeFile(path("new.desktop"), "Name=Other\n"));
        QVERIFY(::rename(QFile::encodeName(path("new.desktop")).constData(),
                         QFile::encodeName(path("apps/a.desktop")).constData())
                == 0);
    } else if (change == "remove") {
        QVERIFY(QFile::remove(path("apps/sub/b.desktop")));
    } else {
        QVERIFY(QDir().mkpath(path("apps/other")));
    }

    // Returns as soon as the first report is in. The second comparison, after a longer wait, is
    // what catches a change reported twice.
    QTRY_COMPARE(changed.count(), 1);
    QTest::qWait(Settled);
    QCOMPARE(changed.count(), 1);
}

void TestCatalogueWatcher::burstIsReportedOnce()
{
    QSignalSpy changed(m_watcher.get(), &CatalogueWatcher::changed);

    for (int i = 0; i < 300; ++i) {
        QVERIFY(writeFile(path(QStringLiteral("apps/new%1.desktop").arg(i)), "Name=New\n"));
        // Pauses six times, at 0, 50 and so on to 250, to let the event loop deliver notices in
        // mid-burst. Each pause is a tenth of the quiet time, too short to pass for the end of the
        // burst.
        if (i % 50 == 0)
            QTest::qWait(CatalogueWatcher::QuietMs / 10);
    }
    QVERIFY(QFile::remove(path("apps/a.desktop")));

    QTRY_COMPARE(changed.count(), 1);
    QTest::qWait(Settled);
    QCOMPARE(changed.count(), 1);
}

// A folder that never rests still gets its catalogue rebuilt now and then.
void TestCatalogueWatcher::endlessBurstIsReportedAnyway()
{
    QSignalSpy changed(m_watcher.get(), &CatalogueWatcher::changed);
    QElapsedTimer busy;
    busy.start();
    int written = 0;
    // Writes come about every third of the quiet time, so waiting for quiet alone would never end.
    // The loop stops at the first report, or gives up after three times the longest wait with the
    // count still at 0, which fails below.
    while (changed.isEmpty() && busy.elapsed() < CatalogueWatcher::LongestWaitMs * 3) {
        QVERIFY(writeFile(path("apps/a.desktop"), QByteArray::number(++written)));
        QTest::qWait(CatalogueWatcher::QuietMs / 3);
    }

    QCOMPARE(changed.count(), 1);
}

// A data folder changes with much else in it; only the applications folder's
// coming, however deep, is a change of the catalogue.
void TestCatalogueWatcher::missingFolderIsSeenWhenItComes()
{
    m_watcher->watch({ path("data/share/applications") });
    QSignalSpy changed(m_watcher.get(), &CatalogueWatcher::changed);
    QVERIFY(QDir().mkpath(path("data")));
    QVERIFY(writeFile(path("data/recently-used.xbel"), "<xbel/>"));
    QVERIFY(QDir().mkpath(path("data/share")));
    QVERIFY(writeFile(path("data/share/recently-used.xbel"), "<xbel/>"));
    // A count of 0 would pass at once, so the full wait is needed to show that the parents and the
    // unrelated files brought no report.
    QTest::qWait(Settled);
    QCOMPARE(changed.count(), 0);

    QVERIFY(QDir().mkpath(path("data/share/applications")));

    QTRY_COMPARE(changed.count(), 1);
}

void TestCatalogueWatcher::postponedChangeIsReportedAgain()
{
    QSignalSpy changed(m_watcher.get(), &CatalogueWatcher::changed);

    // No file is touched here, so the one report can come only from this call.
    m_watcher->postpone();

    QTRY_COMPARE(changed.count(), 1);
    QTest::qWait(Settled);
    QCOMPARE(changed.count(), 1);
}

ZINTARO_TEST_MAIN(TestCatalogueWatcher)

#include "tst_cataloguewatcher.moc"
