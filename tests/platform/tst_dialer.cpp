/*
 * Checks which way Dialer places a call and what it says when none works: the phone's own call
 * service, then the tel: handler, then ModemManager. The services are looked for on a private bus
 * instead of the system's, and commands go to Launches, which records them without running
 * anything. A test puts the wanted services on the bus first, then builds a Dialer and calls, then
 * compares the recorded commands, ModemManager's log, the failed() signal and the trace file.
 * Since the services live on one shared bus, cleanup() has to take them off again before the next
 * test.
 */
#include "platform/dialer.h"
#include "platform/schemehandler.h"

#include "common/desktopentry/displaytext.h"

#include "privatebus.h"
#include "stdstringtesting.h"
#include "testfiles.h"
#include "testmain.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QScopeGuard>

namespace {

const char *const PhoneCallService = "com.nokia.csd.Call";
const char *const ModemManager = "org.freedesktop.ModemManager1";

// The arguments the phone's command must split into, without quotes, as splitting removes them.
// The number goes through DisplayText::fromBytes() here as the whole command does in the test, so
// bytes that are not UTF-8 are turned into text the same way on both sides.
QStringList phoneServiceArguments(const std::string &number)
{
    return { QStringLiteral("/usr/bin/dbus-send"),
             QStringLiteral("--system"),
             QStringLiteral("--type=method_call"),
             QStringLiteral("--print-reply"),
             QStringLiteral("--dest=com.nokia.csd.Call"),
             QStringLiteral("/com/nokia/csd/call"),
             QStringLiteral("com.nokia.csd.Call.CreateWith"),
             QStringLiteral("string:") + DisplayText::fromBytes(number),
             QStringLiteral("uint32:0") };
}

// Adds the "number" column itself, so a _data() function calls it first and may then add rows of
// its own, but not the column again.
void addHostileNumbers()
{
    QTest::addColumn<std::string>("number");
    QTest::newRow("ordinary") << std::string("+358 40 123 4567");
    QTest::newRow("empty") << std::string();
    QTest::newRow("one quote") << std::string("\"");
    QTest::newRow("two quotes") << std::string("\"\"");
    // QProcess::splitCommand() reads three quotes in a row as one literal quote. Put unescaped
    // between the command's own quotes, these would make five in a row and come out as a single
    // quote.
    QTest::newRow("three quotes") << std::string("\"\"\"");
    QTest::newRow("quote inside") << std::string("12\"34");
    QTest::newRow("quotes at both ends") << std::string("\"1234\"");
    // Unescaped, this would give string:"" uint32:1 "" and so close the quotes early: the number
    // would be empty and uint32:1 an argument of its own.
    QTest::newRow("new argument") << std::string("\" uint32:1 \"");
    QTest::newRow("quote and blanks") << std::string("\"\"  \"");
    QTest::newRow("backslash") << std::string("\\");
    QTest::newRow("escaped quote") << std::string("\\\" --print-reply");
    QTest::newRow("tab and line feed") << std::string("1\t2\n3");
    // QString::arg() would fill this in if the number were in the text before a later arg().
    QTest::newRow("place marker") << std::string("%1");
    QTest::newRow("shell") << std::string("'; rm -rf ~ $HOME `id` '");
}

// The dialer the catalogue found for tel: addresses.
SchemeHandler telHandler(const std::string &exec)
{
    // A default SchemeHandler() stands for the other case, where no application handles tel:
    // addresses.
    return SchemeHandler(QStringLiteral("calls.desktop"), exec);
}

// What the launcher was asked to start, and what it answers.
struct Launches
{
    std::vector<std::string> commands;
    bool succeed = true;

    // The function keeps a pointer to this object, so the object must outlive the Dialer and stay
    // where it is. It reads succeed at each launch, so a test may change it after handing the
    // function over.
    Dialer::Launch function()
    {
        // A command with no blank is named whole: find() gives npos, and substr(0, npos) is the
        // full text, so "tel:+3584" fails as "tel:+3584: no such file".
        return [this](const std::string &command, std::string *failure) {
            commands.push_back(command);
            // As the launcher says it: the program first.
            if (!succeed)
                *failure = command.substr(0, command.find(' ')) + ": no such file";
            return succeed;
        };
    }
};

} // namespace

class TestDialer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void phoneServiceCommandIsThePhonesOwn();
    void phoneServiceCommandKeepsNumberInOneArgument_data();
    void phoneServiceCommandKeepsNumberInOneArgument();
    void phoneServiceCommandReachesTelephonyService_data();
    void phoneServiceCommandReachesTelephonyService();
    void phoneCallServiceComesFirst();
    void telHandlerComesBeforeModemManager();
    void modemManagerCreatesAndStartsTheCall();
    void modemManagerFailures_data();
    void modemManagerFailures();
    void launchFailureIsReported();
    void noTelephonySaysSo();

private:
    bool startModemManager(const QString &mode = QString());
    QStringList modemManagerLog() const;

    PrivateBus m_bus;
    // Not connected until initTestCase() replaces it, as the private bus has no address to give
    // before it runs.
    QDBusConnection m_connection { QString() };
    QProcess m_modem_manager;
    QString m_log;
    Launches m_launches;
};

void TestDialer::initTestCase()
{
    QVERIFY(m_bus.isRunning());
    // Set before anything is started, so that whatever opens the system bus from here on, in this
    // process or its children, reaches the private one.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address());
    m_connection = QDBusConnection::connectToBus(QString::fromLatin1(m_bus.address()),
                                                 QStringLiteral("dialer-test"));
    QVERIFY(m_connection.isConnected());
    m_log = QDir::current().absoluteFilePath(QStringLiteral("modemmanager.log"));
}

void TestDialer::init()
{
    // Empties the list of commands and also puts succeed back to true after a test that made
    // launches fail. The object stays at the same address.
    m_launches = Launches();
    QFile::remove(m_log);
    QFile::remove(TestFiles::traceFile());
    QDir(QStringLiteral("xdg")).removeRecursively();
    qunsetenv("XDG_CONFIG_HOME");
    qunsetenv("XDG_DATA_HOME");
}

// Runs after every test, also where neither service was there: giving up a name nobody holds and
// ending a process that is not running do no harm.
void TestDialer::cleanup()
{
    m_connection.interface()->unregisterService(QString::fromLatin1(PhoneCallService));
    m_modem_manager.terminate();
    m_modem_manager.waitForFinished();
    // The process may be gone a moment before the bus drops its name. Without this wait the next
    // test could find a ModemManager that no longer answers.
    QTRY_VERIFY(!m_connection.interface()->isServiceRegistered(QString::fromLatin1(ModemManager)));
}

bool TestDialer::startModemManager(const QString &mode)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QString::fromLatin1(m_bus.address()));
    m_modem_manager.setProcessEnvironment(environment);
    QStringList arguments { m_log };
    if (!mode.isEmpty())
        arguments << mode;
    m_modem_manager.start(QStringLiteral(MODEMMANAGER_STANDIN), arguments);
    return m_modem_manager.waitForStarted() && QTest::qWaitFor([this] {
               return m_connection.interface()
                       ->isServiceRegistered(QString::fromLatin1(ModemManager))
                       .value();
           });
}

QStringList TestDialer::modemManagerLog() const
{
    const QByteArray log = TestFiles::readFile(m_log);
    // No file means that nothing was called yet, which is an empty log and not an error. Skipping
    // empty parts drops the one after the last line feed.
    return log == "<missing>" ? QStringList()
                              : QString::fromUtf8(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void TestDialer::phoneServiceCommandIsThePhonesOwn()
{
    QCOMPARE(Dialer::phoneServiceCommand("+358 40 123"),
             std::string("/usr/bin/dbus-send --system --type=method_call --print-reply "
                         "--dest=com.nokia.csd.Call /com/nokia/csd/call "
                         "com.nokia.csd.Call.CreateWith string:\"+358 40 123\" uint32:0"));
    // An empty number still leaves its argument in place, so uint32:0 does not move up into the
    // number's position.
    QVERIFY(Dialer::phoneServiceCommand("").find(" string:\"\" uint32:0") != std::string::npos);
}

void TestDialer::phoneServiceCommandKeepsNumberInOneArgument_data()
{
    addHostileNumbers();
    // The literal is in two parts because a hex escape takes every hex digit that follows:
    // "\xa034" would be one character. This row and the next stay out of the shared list, as their
    // bytes are not UTF-8 and a D-Bus string has to be.
    QTest::newRow("non-breaking space") << std::string("12\xa0"
                                                       "34");
    QTest::newRow("bytes above 127") << std::string("\xff\"\xe9");
}

void TestDialer::phoneServiceCommandKeepsNumberInOneArgument()
{
    QFETCH(std::string, number);
    // Comparing the whole list catches an argument split off or lost as well as a changed number.
    QCOMPARE(QProcess::splitCommand(DisplayText::fromBytes(Dialer::phoneServiceCommand(number))),
             phoneServiceArguments(number));
}

void TestDialer::phoneServiceCommandReachesTelephonyService_data()
{
    addHostileNumbers();
}

// The command runs as the launcher runs it (split, no shell) against a
// stand-in telephony service on the private system bus.
void TestDialer::phoneServiceCommandReachesTelephonyService()
{
    QFETCH(std::string, number);
    const QString calls = QDir::current().absoluteFilePath(QStringLiteral("calls.txt"));
    QFile::remove(calls);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QString::fromLatin1(m_bus.address()));
    QProcess service;
    service.setProcessEnvironment(environment);
    service.start(QStringLiteral(TELEPHONY_STANDIN), { calls });
    // A failing QVERIFY returns from the function at once, so the service is stopped by a guard
    // and not by a last line that might not be reached.
    const auto stop = qScopeGuard([&service] {
        service.kill();
        service.waitForFinished();
    });
    QVERIFY(service.waitForStarted());
    QTRY_VERIFY(
            m_connection.interface()->isServiceRegistered(QString::fromLatin1(PhoneCallService)));

    QStringList arguments =
            QProcess::splitCommand(DisplayText::fromBytes(Dialer::phoneServiceCommand(number)));
    QProcess call;
    call.setProcessEnvironment(environment);
    // start() takes the list by reference and so sees it without the program, whichever of the two
    // arguments is evaluated first.
    call.start(arguments.takeFirst(), arguments);
    QVERIFY(call.waitForFinished());
    QCOMPARE(call.exitCode(), 0);
    // The number byte for byte, a tab, and the second argument: "1\t2\n3" must arrive as
    // "1\t2\n3\t0\n".
    QCOMPARE(TestFiles::readFile(calls), QByteArray::fromStdString(number) + "\t0\n");
}

// Where the phone's call service is, its own command runs, whatever else
// the system has.
void TestDialer::phoneCallServiceComesFirst()
{
    QVERIFY(startModemManager());
    // The test holds the name itself, with no service behind it: the command is only recorded, so
    // the name's presence is all that counts. cleanup() gives it up.
    QVERIFY(m_connection.interface()->registerService(QString::fromLatin1(PhoneCallService)));
    Dialer dialer(m_launches.function(), m_connection);
    QSignalSpy failed(&dialer, &Dialer::failed);

    dialer.call("+3581", telHandler("calls %u"));

    QCOMPARE(m_launches.commands,
             std::vector<std::string>({ Dialer::phoneServiceCommand("+3581") }));
    // A call to ModemManager would show up late, written by another process. Without this pause an
    // empty log would prove little.
    QTest::qWait(200);
    QCOMPARE(modemManagerLog(), QStringList());
    QCOMPARE(failed.count(), 0);
}

void TestDialer::telHandlerComesBeforeModemManager()
{
    QVERIFY(startModemManager());
    Dialer dialer(m_launches.function(), m_connection);
    QSignalSpy failed(&dialer, &Dialer::failed);

    dialer.call("+358 1", telHandler("calls --dial %u"));

    // The address is percent-encoded, the plus sign kept: the blank in "+358 1" becomes %20, and
    // the 1 after it is the number's own digit. An encoded address holds no blank that could split
    // the command.
    QCOMPARE(m_launches.commands, std::vector<std::string>({ "calls --dial tel:+358%201" }));
    QTest::qWait(200);
    QCOMPARE(modemManagerLog(), QStringList());
    QCOMPARE(failed.count(), 0);
}

// The call object does not dial until it is started.
void TestDialer::modemManagerCreatesAndStartsTheCall()
{
    QVERIFY(startModemManager());
    Dialer dialer(m_launches.function(), m_connection);
    QSignalSpy failed(&dialer, &Dialer::failed);

    dialer.call("+3582", SchemeHandler());

    QTRY_COMPARE(modemManagerLog(),
                 QStringList({ "CreateCall /org/freedesktop/ModemManager1/Modem/1 +3582",
                               "Start /org/freedesktop/ModemManager1/Call/1" }));
    QVERIFY(m_launches.commands.empty());
    QTRY_VERIFY(TestFiles::readFile(TestFiles::traceFile()).contains("\"D-2\""));
    QCOMPARE(failed.count(), 0);
}

// Each failure is said, and the trace names the error, never its message,
// which quotes the number.
void TestDialer::modemManagerFailures_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QByteArray>("traced");

    // No D-Bus error is involved here, so the trace holds the reason's own words. In the two rows
    // below, the error name is the same and only the message shown to the user differs.
    QTest::newRow("no voice modem") << "no-voice"
                                    << "ModemManager has no modem that can make voice calls"
                                    << QByteArray("ModemManager has no modem");
    QTest::newRow("call refused") << "refuse-create"
                                  << "ModemManager: cannot call +3583"
                                  << QByteArray("org.freedesktop.ModemManager1.Error.Core.Failed");
    QTest::newRow("start refused") << "refuse-start"
                                   << "ModemManager: no line for +3583"
                                   << QByteArray("org.freedesktop.ModemManager1.Error.Core.Failed");
}

void TestDialer::modemManagerFailures()
{
    QFETCH(QString, mode);
    QFETCH(QString, reason);
    QFETCH(QByteArray, traced);
    QVERIFY(startModemManager(mode));
    Dialer dialer(m_launches.function(), m_connection);
    QSignalSpy failed(&dialer, &Dialer::failed);

    dialer.call("+3583", SchemeHandler());

    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), reason);
    // Read without waiting, so the trace has to be written by the time failed() is seen.
    const QByteArray trace = TestFiles::readFile(TestFiles::traceFile());
    QVERIFY(trace.contains("\"D-1\""));
    QVERIFY2(trace.contains(traced), trace.constData());
    QVERIFY2(!trace.contains("+3583"), trace.constData());
}

// The user is told why; the trace is not, since what failed to start may
// be the address, number and all.
void TestDialer::launchFailureIsReported()
{
    m_launches.succeed = false;
    Dialer dialer(m_launches.function(), m_connection);
    QSignalSpy failed(&dialer, &Dialer::failed);

    // With "%u" alone as its command line, the handler's program is the address itself, so the
    // launcher's message quotes the number.
    dialer.call("+3584", telHandler("%u"));

    QCOMPARE(m_launches.commands, std::vector<std::string>({ "tel:+3584" }));
    // No wait here: a failed launch is reported before call() returns.
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("tel:+3584: no such file"));
    const QByteArray trace = TestFiles::readFile(TestFiles::traceFile());
    QVERIFY(trace.contains("\"D-1\""));
    QVERIFY2(!trace.contains("3584"), trace.constData());
}

void TestDialer::noTelephonySaysSo()
{
    Dialer dialer(m_launches.function(), m_connection);
    QSignalSpy failed(&dialer, &Dialer::failed);

    dialer.call("+3585", SchemeHandler());

    QCOMPARE(failed.count(), 1);
    // Only the beginning is fixed; whatever advice follows may change.
    QVERIFY(failed.at(0).at(0).toString().startsWith(
            QStringLiteral("no telephony service was found")));
    QVERIFY(m_launches.commands.empty());
}

ZINTARO_TEST_MAIN(TestDialer)

#include "tst_dialer.moc"
