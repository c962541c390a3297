#include "app/launcherservice.h"
#include "app/startup.h"
#include "privatebus.h"
#include "testfiles.h"
#include "testmain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <cstdlib>
#include <stdexcept>

using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

const ChildCase::Table children = {
    { QStringLiteral("throw"),
      [] {
          std::exit(runProtected([]() -> int { throw std::runtime_error("out of luck"); }));
      } },
};

QString launcherPath()
{
    return QString::fromLocal8Bit(qgetenv("ZINTARO_BINARY"));
}

const QByteArray EarlierTrace = "a line of the launcher already running here\n";

// What a second launcher must leave as it was: the first one's trace file
// and nothing else in the folder they share.
QStringList folderContent(const QDir &folder)
{
    return folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    void toForwardSlashes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("backslashes") << "C:\\apps\\zintaro.exe"
                                     << "C:/apps/zintaro.exe";
        QTest::newRow("unchanged") << "/opt/zintaro/zintaro"
                                   << "/opt/zintaro/zintaro";
        QTest::newRow("mixed and doubled") << "a\\\\b/c\\"
                                           << "a//b/c/";
        QTest::newRow("empty") << ""
                               << "";
    }

    void toForwardSlashes()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(to_forward_slashes(path.toStdString())), expected);
    }

    void exceptionBecomesFatalFileAndStatus1()
    {
        const ChildCase::Result child =
                ChildCase::run(QStringLiteral("throw"), QDir::currentPath());
        QCOMPARE(child.exitCode, 1);
        QCOMPARE(readFile(QStringLiteral("fatal_out.txt")), QByteArray("out of luck"));
        QVERIFY(child.out.isEmpty());
    }

    void protectedBodyResultIsReturned()
    {
        QCOMPARE(runProtected([] { return 17; }), 17);
    }

    // A launcher copied away from its "tessdata" folder must stop before any
    // window exists, leaving the report and a trace file emptied of the
    // previous run.
    void missingDataFileEndsWith1234()
    {
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("zintaro"));
        QVERIFY(QFile::copy(launcherPath(), copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        const QString traceFile = TestFiles::traceFile(folder.path());
        QVERIFY(writeFile(traceFile, "a line of the previous run\n"));

        QProcess launcher;
        launcher.setWorkingDirectory(folder.path());
        launcher.start(copy, QStringList());
        QVERIFY(launcher.waitForFinished(30000));
        QCOMPARE(launcher.exitCode(), 1234 % 256);

        const QByteArray dataPath = folder.path().toLocal8Bit() + "/tessdata/eng.traineddata";
        const QList<QByteArray> trace = readFile(traceFile).split('\n');
        QCOMPARE(trace.size(), 2);
        QVERIFY2(trace.at(0).startsWith("TRACE 'dataPath.toStdString()' line ")
                         && trace.at(0).endsWith("': " + dataPath + "'"),
                 trace.at(0).constData());
        const QList<QByteArray> report =
                readFile(folder.filePath(QStringLiteral("assert_out.txt"))).split('\n');
        QCOMPARE(report.value(0), QByteArray("ERROR!! Assertion QFile::exists(dataPath) failed"));
        QVERIFY(report.value(1).startsWith(" on line "));
        QVERIFY(report.value(2).startsWith(" in file ") && report.value(2).endsWith("startup.cpp"));
        QVERIFY(launcher.readAllStandardError().contains(
                "ERROR!! Assertion QFile::exists(dataPath) failed"));
    }

    // QApplication aborts without a display: these must come first.
    void helpAndVersionStartNothing_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QByteArray>("start");
        QTest::newRow("help") << "--help" << QByteArray("Usage: zintaro [--help | --version]\n");
        QTest::newRow("version") << "--version" << QByteArray("zintaro " ZINTARO_VERSION "\n");
    }

    void helpAndVersionStartNothing()
    {
        QFETCH(QString, option);
        QFETCH(QByteArray, start);
        QTemporaryDir folder;
        QVERIFY(writeFile(TestFiles::traceFile(folder.path()), EarlierTrace));
        QProcess launcher;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
        environment.remove(QStringLiteral("DISPLAY"));
        launcher.setProcessEnvironment(environment);
        launcher.setWorkingDirectory(folder.path());
        launcher.start(launcherPath(), { option });
        QVERIFY(launcher.waitForFinished(30000));
        QCOMPARE(launcher.exitStatus(), QProcess::NormalExit);
        QCOMPARE(launcher.exitCode(), 0);
        QVERIFY2(launcher.readAllStandardOutput().startsWith(start), qPrintable(option));
        QCOMPARE(launcher.readAllStandardError(), QByteArray());
        QCOMPARE(folderContent(QDir(folder.path())),
                 QStringList(QString::fromLatin1(Diagnostics::TraceFileName)));
        QCOMPARE(readFile(TestFiles::traceFile(folder.path())), EarlierTrace);
    }

    // This test stands in for the launcher already running: it holds the
    // name and serves the object, at once or only once it has built its
    // layers.
    void secondStartHandsOver_data()
    {
        QTest::addColumn<int>("objectDelay");
        QTest::newRow("running") << 0;
        QTest::newRow("still starting") << 1500;
    }

    void secondStartHandsOver()
    {
        QFETCH(int, objectDelay);
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        QDBusConnection connection = QDBusConnection::connectToBus(
                QString::fromLatin1(bus.address()), QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(connection.registerService(QString::fromLatin1(LauncherService::ServiceName)));
        LauncherService running;
        QSignalSpy requests(&running, &LauncherService::inputLayerRequested);
        QTimer::singleShot(objectDelay, &running, [&] {
            connection.registerObject(QString::fromLatin1(LauncherService::ObjectPath), &running,
                                      QDBusConnection::ExportScriptableSlots);
        });

        QTemporaryDir folder;
        QVERIFY(writeFile(TestFiles::traceFile(folder.path()), EarlierTrace));
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QString::fromLatin1(bus.address()));
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(folder.path());
        second.start(launcherPath(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(requests.count(), 1);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QCOMPARE(folderContent(QDir(folder.path())),
                 QStringList(QString::fromLatin1(Diagnostics::TraceFileName)));
        QCOMPARE(readFile(TestFiles::traceFile(folder.path())), EarlierTrace);
        QDBusConnection::disconnectFromBus(QString::fromLatin1(QTest::currentDataTag()));
    }

    void dataPathIsTheFirstTraceLine()
    {
        QProcess launcher;
        launcher.setWorkingDirectory(QDir::currentPath());
        launcher.start(launcherPath(), QStringList());
        QVERIFY(launcher.waitForStarted());
        const QString traceFile = TestFiles::traceFile(QDir::currentPath());
        QTRY_VERIFY_WITH_TIMEOUT(readFile(traceFile).count('\n') >= 2, 20000);
        launcher.kill();
        launcher.waitForFinished();

        const QByteArray dataPath = QFileInfo(launcherPath()).absolutePath().toLocal8Bit()
                + "/tessdata/eng.traineddata";
        const QByteArray first = readFile(traceFile).split('\n').first();
        QVERIFY2(first.endsWith("': " + dataPath + "'"), first.constData());
    }
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestStartup, children)

#include "tst_startup.moc"
