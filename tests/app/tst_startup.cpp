#include "app/startup.h"
#include "testfiles.h"
#include "testmain.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

const ChildCase::Table children = {
    {QStringLiteral("throw"), [] { std::exit(run_protected([]() -> int { throw std::runtime_error("out of luck"); })); }},
};

QString launcherPath()
{
    return QString::fromLocal8Bit(qgetenv("ZINTARO_BINARY"));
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
        QTest::newRow("backslashes") << "C:\\apps\\zintaro.exe" << "C:/apps/zintaro.exe";
        QTest::newRow("unchanged") << "/opt/zintaro/zintaro" << "/opt/zintaro/zintaro";
        QTest::newRow("mixed and doubled") << "a\\\\b/c\\" << "a//b/c/";
        QTest::newRow("empty") << "" << "";
    }

    void toForwardSlashes()
    {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(to_forward_slashes(path.toStdString())), expected);
    }

    void exceptionBecomesFatalFileAndStatus1()
    {
        const ChildCase::Result child = ChildCase::run(QStringLiteral("throw"), QDir::currentPath());
        QCOMPARE(child.exitCode, 1);
        QCOMPARE(readFile(QStringLiteral("fatal_out.txt")), QByteArray("out of luck"));
        QVERIFY(child.out.isEmpty());
    }

    void protectedBodyResultIsReturned()
    {
        QCOMPARE(run_protected([] { return 17; }), 17);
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
        const QString traceFile = folder.filePath(QStringLiteral("trace_out.txt"));
        writeFile(traceFile, "a line of the previous run\n");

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
        const QList<QByteArray> report = readFile(folder.filePath(QStringLiteral("assert_out.txt"))).split('\n');
        QCOMPARE(report.value(0), QByteArray("ERROR!! Assertion QFile::exists(dataPath) failed"));
        QVERIFY(report.value(1).startsWith(" on line "));
        QVERIFY(report.value(2).startsWith(" in file ") && report.value(2).endsWith("startup.cpp"));
        QVERIFY(launcher.readAllStandardError().contains("ERROR!! Assertion QFile::exists(dataPath) failed"));
    }

    void dataPathIsTheFirstTraceLine()
    {
        QProcess launcher;
        launcher.setWorkingDirectory(QDir::currentPath());
        launcher.start(launcherPath(), QStringList());
        QVERIFY(launcher.waitForStarted());
        const QString traceFile = QDir::current().filePath(QStringLiteral("trace_out.txt"));
        QTRY_VERIFY_WITH_TIMEOUT(readFile(traceFile).count('\n') >= 2, 20000);
        launcher.kill();
        launcher.waitForFinished();

        const QByteArray dataPath =
            QFileInfo(launcherPath()).absolutePath().toLocal8Bit() + "/tessdata/eng.traineddata";
        const QByteArray first = readFile(traceFile).split('\n').first();
        QVERIFY2(first.endsWith("': " + dataPath + "'"), first.constData());
    }
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestStartup, children)

#include "tst_startup.moc"
