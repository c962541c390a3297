#include "app/instancelock.h"
#include "app/launcherrequest.h"
#include "app/launcherservice.h"
#include "app/startup.h"
#include "desktopcontacts.h"
#include "privatebus.h"
#include "residentlauncher.h"
#include "testfiles.h"
#include "testmain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <csignal>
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

// A second start answers within its own deadline; this bound only keeps a
// hanging one from holding up the run.
constexpr int SecondStartBound = 3 * LauncherRequest::AnswerDeadline;

// What a second launcher must leave as it was: the first one's trace file
// and nothing else in the folder they share.
QStringList folderContent(const QDir &folder)
{
    return folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
}

QString folder(const QString &name)
{
    return QDir::current().filePath(name);
}

struct SecondStart
{
    bool ended = false;
    int exitCode = -1;
    QByteArray output;
};

// zintaro run again as the same user, on the same display and bus as the
// running launcher, in its working folder.
SecondStart startAgain(const ResidentLauncher &running)
{
    ResidentLauncher second(folder("none"), folder("none"), folder("none"));
    second.joinSessionOf(running);
    SecondStart result;
    result.ended = second.start(running.folder()) && second.waitForEnd(SecondStartBound);
    result.exitCode = second.exitCode();
    result.output = second.output();
    return result;
}

// Whether the launcher answers on its own connection to the bus, whether
// it owns the name or only queues for it.
bool servesOnItsOwnConnection(const ResidentLauncher &launcher)
{
    QDBusConnection bus = QDBusConnection::connectToBus(
            launcher.busAddress(), QStringLiteral("queued-owners-") + launcher.busAddress());
    const auto ask = [&bus](const QString &destination, const QString &path,
                            const QString &interface, const QString &method,
                            const QVariantList &arguments = {}) {
        QDBusMessage call = QDBusMessage::createMethodCall(destination, path, interface, method);
        call.setArguments(arguments);
        return bus.call(call, QDBus::Block, ResidentLauncher::CallTimeout);
    };
    const QString busService = QStringLiteral("org.freedesktop.DBus");
    const QDBusMessage owners =
            ask(busService, QStringLiteral("/org/freedesktop/DBus"), busService,
                QStringLiteral("ListQueuedOwners"), { QStringLiteral("org.zintaro.Zintaro") });
    for (const QString &connection : owners.arguments().value(0).toStringList()) {
        const QDBusMessage pid =
                ask(busService, QStringLiteral("/org/freedesktop/DBus"), busService,
                    QStringLiteral("GetConnectionUnixProcessID"), { connection });
        if (pid.arguments().value(0).toLongLong() == launcher.processId())
            return ask(connection, QStringLiteral("/Zintaro"),
                       QStringLiteral("org.freedesktop.DBus.Introspectable"),
                       QStringLiteral("Introspect"))
                           .type()
                    == QDBusMessage::ReplyMessage;
    }
    return false;
}

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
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
        // The command and the launcher it becomes, beside it.
        for (const QString &program :
             { QStringLiteral("zintaro"), QStringLiteral("zintaro-resident") }) {
            const QString target = folder.filePath(program);
            QVERIFY(QFile::copy(QFileInfo(launcherPath()).dir().filePath(program), target));
            QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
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
    // lock and the name and serves the object, at once or only once it has
    // built its layers, and opens its layer or says why not.
    void secondStartHandsOver_data()
    {
        QTest::addColumn<int>("objectDelay");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<int>("exitCode");
        QTest::newRow("running") << 0 << QString() << 0;
        QTest::newRow("still starting") << 1500 << QString() << 0;
        QTest::newRow("refusing") << 0 << QStringLiteral("the session is locked") << 1;
    }

    void secondStartHandsOver()
    {
        QFETCH(int, objectDelay);
        QFETCH(QString, refusal);
        QFETCH(int, exitCode);
        InstanceLock lock;
        QCOMPARE(lock.take(), InstanceLock::Result::Taken);
        PrivateBus bus;
        QVERIFY(bus.isRunning());
        QDBusConnection connection = QDBusConnection::connectToBus(
                QString::fromLatin1(bus.address()), QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(connection.registerService(QString::fromLatin1(LauncherRequest::ServiceName)));
        int requests = 0;
        LauncherService running([&] {
            ++requests;
            return refusal;
        });
        QTimer::singleShot(objectDelay, &running, [&] {
            connection.registerObject(QString::fromLatin1(LauncherRequest::ObjectPath), &running,
                                      QDBusConnection::ExportScriptableSlots);
        });

        QTemporaryDir folder;
        QVERIFY(writeFile(TestFiles::traceFile(folder.path()), EarlierTrace));
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                           QString::fromLatin1(bus.address()));
        // Handing over takes nothing graphical: no platform plugin, no display.
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
        environment.remove(QStringLiteral("DISPLAY"));
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        second.setProcessEnvironment(environment);
        second.setWorkingDirectory(folder.path());
        second.start(launcherPath(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, SecondStartBound);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), exitCode);
        QCOMPARE(requests, 1);
        QCOMPARE(second.readAllStandardOutput(), QByteArray());
        QCOMPARE(second.readAllStandardError().contains(refusal.toLocal8Bit()), true);
        QCOMPARE(folderContent(QDir(folder.path())),
                 QStringList(QString::fromLatin1(Diagnostics::TraceFileName)));
        QCOMPARE(readFile(TestFiles::traceFile(folder.path())), EarlierTrace);
        QDBusConnection::disconnectFromBus(QString::fromLatin1(QTest::currentDataTag()));
    }

    // Stopped, the launcher cannot answer: the second start says so within
    // its deadline, and the request it made is void by the time the launcher
    // runs again. While it waits, what it has loaded shows: the bus's
    // library, nothing of Qt, let alone the recognizer's engine.
    void stoppedLauncherGetsNoLateRequest()
    {
        ResidentLauncher running(folder("none"), folder("none"), folder("none"));
        QVERIFY(running.start());
        QVERIFY2(running.waitUntilResident(), qPrintable(running.lastWords()));
        const QString traceFile = TestFiles::traceFile(running.folder());
        const QByteArray before = readFile(traceFile);
        const pid_t pid = pid_t(running.processId());
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        const auto resume = qScopeGuard([pid] { ::kill(pid, SIGCONT); });

        ResidentLauncher second(folder("none"), folder("none"), folder("none"));
        second.joinSessionOf(running);
        QVERIFY(second.start(running.folder()));
        const QString maps = QStringLiteral("/proc/%1/maps").arg(second.processId());
        QTRY_VERIFY_WITH_TIMEOUT(readFile(maps).contains("libdbus-1"), SecondStartBound);
        for (const char *library : { "libQt5", "libtesseract" })
            QVERIFY2(!readFile(maps).contains(library), library);
        QVERIFY2(second.waitForEnd(SecondStartBound), "the second start hangs");
        QCOMPARE(second.exitCode(), 1);
        QVERIFY2(second.output().contains("did not answer within 5 seconds"),
                 second.output().constData());

        QCOMPARE(::kill(pid, SIGCONT), 0);
        // Calls are taken in order: once this one is answered, so was the
        // second start's.
        QVERIFY(running.answers());
        const QByteArray after = readFile(traceFile);
        QVERIFY2(after.startsWith(before), "the second start emptied the trace file");
        QCOMPARE(after.count("TRACE_FUNC show_input_layer"), 0);
    }

    // A process that holds the bus name and never answers keeps no launcher
    // from running; the launcher takes the name once that process is gone.
    void squatterOnTheNameKeepsNoLauncherOut()
    {
        ResidentLauncher squatter(folder("none"), folder("none"), folder("none"));
        QVERIFY(squatter.start());
        QVERIFY2(squatter.waitUntilResident(), qPrintable(squatter.lastWords()));
        QCOMPARE(::kill(pid_t(squatter.processId()), SIGSTOP), 0);

        const QString sensor = folder("coord");
        ResidentLauncher launcher(folder("none"), folder("none"), sensor);
        launcher.useBus(squatter.busAddress());
        QVERIFY(launcher.start());
        QVERIFY2(TestFiles::writeAndAwaitRead(sensor, "0 0 0\n", SecondStartBound),
                 "no launcher runs beside the squatter");
        QVERIFY(launcher.isRunning());

        // Queued for the name, the launcher is asked on its own connection.
        const SecondStart second = startAgain(launcher);
        QVERIFY2(second.ended, "the second start hangs");
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.output, QByteArray());

        QCOMPARE(::kill(pid_t(squatter.processId()), SIGKILL), 0);
        QVERIFY(squatter.waitForEnd(SecondStartBound));
        QVERIFY(launcher.waitUntilResident());
        const SecondStart third = startAgain(launcher);
        QVERIFY2(third.ended, "the third start hangs");
        QCOMPARE(third.exitCode, 0);
        // The layer the second start opened is still up: the third brings it
        // to the front.
        QCOMPARE(readFile(TestFiles::traceFile(launcher.folder()))
                         .count("TRACE_FUNC show_input_layer"),
                 1);
    }

    // The launcher running here is not on the bus at all, and another
    // process holds the name there: the second start says who.
    void nameHeldByAnotherProcess()
    {
        ResidentLauncher other(folder("none"), folder("none"), folder("none"));
        QVERIFY(other.start());
        QVERIFY2(other.waitUntilResident(), qPrintable(other.lastWords()));
        const QString sensor = folder("coord");
        ResidentLauncher launcher(folder("none"), folder("none"), sensor);
        launcher.useBus(QStringLiteral("unix:path=") + folder("no-such-bus"));
        QVERIFY(launcher.start());
        QVERIFY2(TestFiles::writeAndAwaitRead(sensor, "0 0 0\n", SecondStartBound),
                 qPrintable(launcher.lastWords()));

        ResidentLauncher second(folder("none"), folder("none"), folder("none"));
        second.joinSessionOf(launcher);
        second.useBus(other.busAddress());
        QVERIFY(second.start(launcher.folder()));
        QVERIFY2(second.waitForEnd(SecondStartBound), "the second start hangs");
        QCOMPARE(second.exitCode(), 1);
        const QByteArray expected = QStringLiteral("Zintaro: process %1 holds the name "
                                                   "org.zintaro.Zintaro on the session bus, so the "
                                                   "launcher running here (process %2) cannot be "
                                                   "asked\n")
                                            .arg(other.processId())
                                            .arg(launcher.processId())
                                            .toLocal8Bit();
        QCOMPARE(second.output(), expected);
    }

    // Two displays of one user share the session bus, and each has a
    // launcher of its own: a start on either display opens the layer of its
    // own display's launcher, whichever of them owns the name and whichever
    // only queues for it.
    void secondStartReachesItsOwnDisplay_data()
    {
        QTest::addColumn<int>("asked");
        QTest::newRow("owner of the name") << 0;
        QTest::newRow("queued for the name") << 1;
    }

    void secondStartReachesItsOwnDisplay()
    {
        QFETCH(int, asked);
        const QStringList displays = { QStringLiteral(":71"), QStringLiteral(":72") };
        ResidentLauncher first(folder("none"), folder("none"), folder("none"));
        ResidentLauncher second(folder("none"), folder("none"), folder("none"));
        second.joinSessionOf(first);
        ResidentLauncher *launchers[] = { &first, &second };
        for (int i = 0; i < 2; ++i) {
            launchers[i]->setVariable(QStringLiteral("DISPLAY"), displays.at(i));
            launchers[i]->removeVariable(QStringLiteral("WAYLAND_DISPLAY"));
            QVERIFY(launchers[i]->start());
            QVERIFY2(launchers[i]->waitUntilResident(), qPrintable(launchers[i]->lastWords()));
        }
        // The first answers for the name; the second, queued, on its own
        // connection.
        QTRY_VERIFY_WITH_TIMEOUT(servesOnItsOwnConnection(second), ResidentLauncher::StartDeadline);

        ResidentLauncher again(folder("none"), folder("none"), folder("none"));
        again.joinSessionOf(*launchers[asked]);
        again.setVariable(QStringLiteral("DISPLAY"), displays.at(asked));
        QVERIFY(again.start(launchers[asked]->folder()));
        QVERIFY2(again.waitForEnd(SecondStartBound), "the second start hangs");
        QVERIFY2(again.exitCode() == 0, again.output().constData());
        for (int i = 0; i < 2; ++i)
            QCOMPARE(readFile(TestFiles::traceFile(launchers[i]->folder()))
                             .count("TRACE_FUNC show_input_layer"),
                     i == asked ? 1 : 0);
    }

    // Without a bus, the lock alone keeps one launcher per user and display;
    // a lock whose launcher is gone is taken over.
    void oneLauncherWithoutABus()
    {
        const QString sensor = folder("coord");
        ResidentLauncher first(folder("none"), folder("none"), sensor);
        first.useBus(QStringLiteral("unix:path=") + folder("no-such-bus"));
        QVERIFY(first.start());
        QVERIFY2(TestFiles::writeAndAwaitRead(sensor, "0 0 0\n", SecondStartBound),
                 qPrintable(first.lastWords()));
        const QString traceFile = TestFiles::traceFile(first.folder());
        const QByteArray before = readFile(traceFile);

        for (int start = 2; start <= 3; ++start) {
            const SecondStart other = startAgain(first);
            QVERIFY2(other.ended, "a second launcher runs");
            QCOMPARE(other.exitCode, 1);
            QVERIFY2(other.output.contains("without a session bus"), other.output.constData());
        }
        QVERIFY(first.isRunning());
        QVERIFY2(readFile(traceFile).startsWith(before), "a later start emptied the trace file");

        QCOMPARE(::kill(pid_t(first.processId()), SIGKILL), 0);
        QVERIFY(first.waitForEnd(SecondStartBound));
        ResidentLauncher next(folder("none"), folder("none"), sensor);
        next.joinSessionOf(first);
        QVERIFY(next.start());
        QVERIFY2(TestFiles::writeAndAwaitRead(sensor, "1 1 1\n", SecondStartBound),
                 "the lock of a launcher that is gone was not taken over");
        QVERIFY(next.isRunning());
    }

    // Names, numbers, addresses and notes of the user's contacts appear in no
    // output and no file of the program.
    void contactsStayInsideTheProgram()
    {
        QVERIFY(writeFile(folder("contacts/a.vcf"),
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ilse Quarm\r\nN:Quarm;Ilse;;;\r\n"
                          "TEL:+4930901820\r\nEMAIL:ilse@quarm.example\r\n"
                          "ADR:;;Kastanienallee 12;Berlin;;10435;\r\nNOTE:owes me lunch\r\n"
                          "END:VCARD\r\n"));
        QVERIFY(writeFile(folder("contacts/b.vcf"),
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Odo Wrenfield\r\n"
                          "TEL:+358451119876\r\nTEL:+358451110000\r\nEND:VCARD\r\n"
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Pia Lumme\r\n"
                          "EMAIL:pia@lumme.example\r\nEND:VCARD\r\n"));
        ResidentLauncher launcher(folder("none"), folder("contacts"), folder("none"));
        QVERIFY(launcher.start());
        QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));
        const auto written = [&launcher] {
            return launcher.output() + readFile(TestFiles::traceFile(launcher.folder()));
        };
        // The cards are read on the catalogue's thread, after the launcher answers.
        QTRY_VERIFY2_WITH_TIMEOUT(written().contains("----> Size of contacts: 3"),
                                  written().constData(), ResidentLauncher::StartDeadline);
        for (const char *secret :
             { "Ilse", "Quarm", "4930901820", "ilse@", "Kastanienallee", "owes me lunch", "Odo",
               "Wrenfield", "358451119876", "358451110000", "Pia", "Lumme", "pia@" })
            QVERIFY2(!written().contains(secret), secret);
    }

    // Address books name card files after people: a card file that cannot be
    // read, or that cannot be read whole, is told by its place, never its name.
    void cardFileNamesStayInsideTheProgram()
    {
        QVERIFY(writeFile(folder("named-cards/lena-lind.vcf"),
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Lena Lind\r\nNOTE:"
                                  + QByteArray(2 * 1024 * 1024, 'x') + "\r\nEND:VCARD\r\n"));
        QFile oversized(folder("named-cards/tessa-tamm.vcf"));
        QVERIFY(oversized.open(QIODevice::WriteOnly));
        QVERIFY(oversized.resize(17 * 1024 * 1024));
        oversized.close();
        ResidentLauncher launcher(folder("none"), folder("named-cards"), folder("none"));
        QVERIFY(launcher.start());
        QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));
        const auto written = [&launcher] {
            return launcher.output() + readFile(TestFiles::traceFile(launcher.folder()));
        };
        QTRY_VERIFY_WITH_TIMEOUT(written().contains("VCCS-1") && written().contains("VCCS-4"),
                                 ResidentLauncher::StartDeadline);
        for (const char *secret : { "tessa-tamm", "lena-lind", "Lena", "Lind" })
            QVERIFY2(!written().contains(secret), secret);
    }

    // The desktop's contact store taking its time to start holds up no
    // start-up; its contacts come once it is there.
    void slowContactStoreHoldsUpNothing()
    {
        DesktopContacts written;
        QVERIFY(!written.add(QStringLiteral("Maren Moss"), { QStringLiteral("+4930") }).isEmpty());
        QVERIFY(written.stop());
        QTemporaryDir services;
        QVERIFY(DesktopContacts::writeSlowServices(services.path(), 8));
        PrivateBus slow(services.path(), written.environment());
        QVERIFY(slow.isRunning());
        ResidentLauncher launcher(folder("none"), folder("none"), folder("none"));
        launcher.useBus(QString::fromLatin1(slow.address()));
        QVERIFY(launcher.start());
        QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));
        QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLatin1(slow.address()),
                                                            QStringLiteral("slow-store"));
        const auto disconnect =
                qScopeGuard([&bus] { QDBusConnection::disconnectFromBus(bus.name()); });
        QVERIFY(!bus.interface()
                         ->isServiceRegistered(
                                 QStringLiteral("org.gnome.evolution.dataserver.Sources5"))
                         .value());
        QTRY_VERIFY_WITH_TIMEOUT(
                launcher.output().contains("----> Size of contacts: 1 in the desktop's"),
                DesktopContacts::Deadline);
        QVERIFY(launcher.isRunning());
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
