#include "testmain.h"

#include "app/lookandfeel.h"
#include "launcherdisplay.h"
#include "testfiles.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QScopeGuard>

#include <functional>
#include <memory>

namespace {

const QString InputLayer = LauncherDisplay::InputLayerTitle;
const QString Chooser = LauncherDisplay::ChooserTitle;
// This title and the next are matched against the launcher's message boxes, so they must change
// together with its texts.
const QString CallNotPlaced = QStringLiteral("Call not placed");
const QString NotStarted = QStringLiteral("Application not started");
// Must equal the FN line of the contact written in initTestCase, since the chooser's row is looked
// up by this name.
const QString Tessa = QStringLiteral("Tessa Tamm");

// Spaces in the number: the dialer must get them encoded, not split.
const QByteArray TessasNumber = "+358 40 1234567";

// Writes every argument it gets on a line of its own.
const QByteArray FakeDialer = "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.tmp\" && mv \"$0.tmp\" "
                              "\"$0.called\"\n";

// The text ends in a newline inside the [Desktop Entry] group, so callers can append further keys
// such as MimeType.
QByteArray application(const QByteArray &name, const QByteArray &exec)
{
    return "[Desktop Entry]\nName=" + name + "\nExec=" + exec + "\nType=Application\n";
}

// The guard keeps a reference to the process: declare it after the QProcess, so that it runs
// before the process is destroyed. The std::function gives the guard a type that can be named as a
// return type. It also runs when a failed QVERIFY leaves the test early.
QScopeGuard<std::function<void()>> stopWhenDone(QProcess &process)
{
    return QScopeGuard<std::function<void()>>([&process] {
        process.terminate();
        process.waitForFinished();
    });
}

QByteArray accelerometerAxis(int raw)
{
    return QByteArray::number(raw) + '\n';
}

} // namespace

// The launcher on a system without the phone's sensor file and call
// service: what today's phones and desktops have instead.
class TestFallbacks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void shakeFromIndustrialIoOpensInputLayer();
    void contactCallReachesTelHandler();
    void dialerKnownByItsMimeTypeAloneIsStarted();
    void listedPathOutsideApplicationsIsNeverStarted();
    void handlerCommandOfTheAddressAloneWritesNoNumber();
    void contactCallReachesModemManager();
    void contactCallWithoutTelephonySaysSo();
    void applicationThatCannotStartSaysSo_data();
    void applicationThatCannotStartSaysSo();
    // Last: the service it starts stays on the bus.
    void phoneCallServiceComesFirst();

private:
    // Paths hang on the current directory, so no test may change it. The path is only composed,
    // neither created nor checked.
    QString folder(const QString &name) const { return QDir::current().filePath(name); }
    QProcessEnvironment environment() const;
    bool writeList(const QByteArray &groups);
    // With ModemManager's stand-in writing to the log.
    bool tapTessaBesideModemManager(QProcess &modemManager, const QString &log);
    QString openChooserWithT();
    bool tap(const QString &name);

    std::unique_ptr<LauncherDisplay> m_display;
};

void TestFallbacks::initTestCase()
{
    // Nothing is ever written at nowhere/tide, so this start fails for want of a file.
    QVERIFY(TestFiles::writeFile(folder("applications/missing.desktop"),
                                 application("Tide Missing", folder("nowhere/tide").toUtf8())));
    QVERIFY(TestFiles::writeFile(folder("applications/locked.desktop"),
                                 application("Tide Locked", folder("tide-locked").toUtf8())));
    // The script exists but is given no execute permission here, unlike the fake dialer below. If
    // it ran all the same, it would leave tide-ran in its working folder.
    QVERIFY(TestFiles::writeFile(folder("tide-locked"), "#!/bin/sh\ntouch tide-ran\n"));
    QVERIFY(TestFiles::writeFile(folder("contacts/tessa.vcf"),
                                 "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Tessa Tamm\r\nTEL:"
                                         + TessasNumber + "\r\nEND:VCARD\r\n"));
    // The %u stands for the address to call, and the MimeType line is what makes this a tel:
    // handler even when no list names it.
    QVERIFY(TestFiles::writeFile(folder("xdg-data/applications/fakedialer.desktop"),
                                 application("Fake Dialer", folder("fakedialer").toUtf8() + " %u")
                                         + "MimeType=x-scheme-handler/tel;\nNoDisplay=true\n"));
    // The script writes a .tmp file and renames it, so once fakedialer.called exists its contents
    // are complete and can be compared at once.
    QVERIFY(TestFiles::writeFile(folder("fakedialer"), FakeDialer));
    // Execution alone would not do: the shell has to read the script as well.
    QVERIFY(QFile::setPermissions(folder("fakedialer"),
                                  QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    QDir().mkpath(folder("empty"));
    // The mirrors below read the same catalogue and use the same look.
    qputenv("ZINTARO_APPLICATIONS_DIR", folder("applications").toLocal8Bit());
    qputenv("ZINTARO_CONTACTS_DIR", folder("contacts").toLocal8Bit());
    installLookAndFeel(*qApp);
    m_display = std::make_unique<LauncherDisplay>(folder("display"), folder("applications"),
                                                  folder("contacts"));
    QVERIFY(m_display->isReady());
    // Done once for all the tests; phoneCallServiceComesFirst later gives the bus a call service
    // again.
    QVERIFY(m_display->stopTelephony());
}

void TestFallbacks::cleanupTestCase()
{
    m_display.reset();
}

void TestFallbacks::cleanup()
{
    QVERIFY(m_display->stop());
    // A list left behind would choose the handler in the next test, and
    // dialerKnownByItsMimeTypeAloneIsStarted counts on there being none.
    QFile::remove(m_display->seenSettings() + QStringLiteral("/mimeapps.list"));
    QFile log(m_display->folder() + QStringLiteral("/launcher.log"));
    // The log is opened, and its last 4000 bytes printed, only for a failed test.
    if (QTest::currentTestFailed() && log.open(QIODevice::ReadOnly))
        qWarning("%s", log.readAll().right(4000).constData());
    // The next test starts without old output, so what it finds in the log is its own.
    log.remove();
}

// Nothing of this machine's own desktop: its dialers, its lists.
QProcessEnvironment TestFallbacks::environment() const
{
    QProcessEnvironment environment = m_display->launcherEnvironment(m_display->seenSettings());
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder("xdg-data"));
    // An existing but empty folder, because by the XDG rules an unset or empty variable means the
    // system's default folders, with the machine's own dialers in them.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), folder("empty"));
    environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), folder("empty"));
    return environment;
}

// The user's own mimeapps.list.
bool TestFallbacks::writeList(const QByteArray &groups)
{
    return TestFiles::writeFile(m_display->seenSettings() + QStringLiteral("/mimeapps.list"),
                                groups);
}

bool TestFallbacks::tapTessaBesideModemManager(QProcess &modemManager, const QString &log)
{
    // Two tests share this log's name, so calls noted by the earlier one must go first.
    QFile::remove(log);
    modemManager.setProcessEnvironment(environment());
    modemManager.start(QStringLiteral(MODEMMANAGER_STANDIN), { log });
    return modemManager.waitForStarted()
            && m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment())
            && tap(Tessa);
}

// Gives the chooser's window, or an empty string as soon as one step fails. Each step needs the
// one before: the layer must be on screen before it can take the letter, and Done comes after the
// letter.
QString TestFallbacks::openChooserWithT()
{
    if (!m_display->requestInputLayer())
        return QString();
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    if (layer.isEmpty() || !m_display->traceLetterT(layer) || !m_display->pressDone(layer))
        return QString();
    return m_display->waitForScreenWindow(Chooser);
}

bool TestFallbacks::tap(const QString &name)
{
    // The contact and both Tide applications begin with T, so one traced letter serves every row
    // the tests tap.
    const QString chooser = openChooserWithT();
    return !chooser.isEmpty() && m_display->tapRow(chooser, 'T', name);
}

// Counts in thousandths of g; the phone's file is missing on this machine.
void TestFallbacks::shakeFromIndustrialIoOpensInputLayer()
{
    const QString device = folder("iio/iio:device3");
    // A device with a light sensor only: the accelerometer must be found further on, in device3.
    QVERIFY(TestFiles::writeFile(folder("iio/iio:device0/in_illuminance_raw"), "40\n"));
    // Metres per second squared for one count: 1400 counts give about 13.7, which is 1.4 g.
    QVERIFY(TestFiles::writeFile(device + QStringLiteral("/in_accel_scale"), "0.009806650\n"));
    // Each row gives one axis of the phone from the chip's x, y, z. The first row is 0, 1, 0, so a
    // raw y of -1400 becomes x = -1400.
    QVERIFY(TestFiles::writeFile(device + QStringLiteral("/in_accel_mount_matrix"),
                                 "0, 1, 0; 1, 0, 0; 0, 0, 1\n"));
    for (const char *axis : { "x", "y", "z" })
        QVERIFY(TestFiles::writeFile(device + QStringLiteral("/in_accel_%1_raw").arg(axis),
                                     accelerometerAxis(0)));
    // The local copy hides the method of the same name, hence this->. The changes below stay
    // within this test.
    QProcessEnvironment environment = this->environment();
    environment.remove(QStringLiteral("ZINTARO_ACCELEROMETER_FILE"));
    environment.insert(QStringLiteral("ZINTARO_IIO_DIR"), folder("iio"));
    QVERIFY(m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment));

    // The chip's y is the phone's x: swung across on it, then at rest.
    for (const int raw : { -1400, 1400, 0 })
        QVERIFY(TestFiles::writeAndAwaitRead(device + QStringLiteral("/in_accel_y_raw"),
                                             accelerometerAxis(raw), LauncherDisplay::Deadline));
    // Each reading above was awaited until read, so none of the swing was overwritten before the
    // launcher could see it.
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
}

void TestFallbacks::contactCallReachesTelHandler()
{
    // No gone.desktop exists, so the first entry has to be passed over and the second one started.
    QVERIFY(TestFiles::writeFile(
            m_display->seenSettings() + QStringLiteral("/mimeapps.list"),
            "[Default Applications]\nx-scheme-handler/tel=gone.desktop;fakedialer.desktop;\n"));
    QVERIFY(m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment()));
    QVERIFY(tap(Tessa));

    const QString called = folder("fakedialer.called");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(called), LauncherDisplay::Deadline);
    // Each space has become %20 and the plus sign is kept. The script writes one line per
    // argument, so a single line shows that the address arrived whole.
    QCOMPARE(TestFiles::readFile(called), QByteArray("tel:+358%2040%201234567\n"));
    QVERIFY(m_display->waitForNoLauncherWindow());
}

// The user took tel: from the dialer, which declares it: ModemManager calls.
// As GNOME Calls is installed: no list names it, its MimeType line does.
void TestFallbacks::dialerKnownByItsMimeTypeAloneIsStarted()
{
    // An earlier test may have left this file, which would satisfy the wait below before any call.
    QFile::remove(folder("fakedialer.called"));
    const QString calls = folder("modemmanager.log");
    QProcess modemManager;
    const auto stop = stopWhenDone(modemManager);
    QVERIFY(tapTessaBesideModemManager(modemManager, calls));

    const QString called = folder("fakedialer.called");
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(called), LauncherDisplay::Deadline);
    QCOMPARE(TestFiles::readFile(called), QByteArray("tel:+358%2040%201234567\n"));
    QVERIFY(m_display->visibleWindows(CallNotPlaced).isEmpty());
    QCOMPARE(TestFiles::readFile(calls), QByteArray("<missing>"));
}

// A desktop file ID is a name below an applications folder: written as a
// path out of them, it names nothing, and the dialer that declares tel: calls.
void TestFallbacks::listedPathOutsideApplicationsIsNeverStarted()
{
    QFile::remove(folder("fakedialer.called"));
    QVERIFY(TestFiles::writeFile(folder("outside/evil.desktop"),
                                 application("Evil", "touch " + folder("evil-ran").toUtf8())));
    // Shows that the listed path does lead to a real file, so it is refused for its form and not
    // because nothing is there.
    QVERIFY(QFileInfo::exists(folder("xdg-data/applications/../../outside/evil.desktop")));
    QVERIFY(writeList(
            "[Default Applications]\nx-scheme-handler/tel=../../outside/evil.desktop;\n"));
    QVERIFY(m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment()));
    QVERIFY(tap(Tessa));

    // The dialer's call is awaited first; before it, the absence of evil-ran would prove nothing
    // yet.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(folder("fakedialer.called")), LauncherDisplay::Deadline);
    QVERIFY(!QFile::exists(folder("evil-ran")));
    QVERIFY(!QFile::exists(m_display->workFolder() + QStringLiteral("/evil-ran")));
}

// A handler whose command is the address alone would start the number as
// its program; it is no handler, and the number is written nowhere.
void TestFallbacks::handlerCommandOfTheAddressAloneWritesNoNumber()
{
    QVERIFY(TestFiles::writeFile(folder("xdg-data/applications/bare.desktop"),
                                 application("Bare", "%u")
                                         + "MimeType=x-scheme-handler/tel;\n"
                                           "NoDisplay=true\n"));
    // Set up before the first check that can return early, or bare.desktop would remain as a tel:
    // handler for the tests that follow.
    const auto remove =
            qScopeGuard([this] { QFile::remove(folder("xdg-data/applications/bare.desktop")); });
    // With the fake dialer removed as well, no other handler can take the call and hide the
    // outcome.
    QVERIFY(writeList("[Default Applications]\nx-scheme-handler/tel=bare.desktop;\n"
                      "[Removed Associations]\nx-scheme-handler/tel=fakedialer.desktop;\n"));
    QVERIFY(m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment()));
    QVERIFY(tap(Tessa));
    QVERIFY(!m_display->waitForWindow(CallNotPlaced).isEmpty());

    const QByteArray written =
            TestFiles::readFile(m_display->folder() + QStringLiteral("/launcher.log"))
            + TestFiles::readFile(TestFiles::traceFile(m_display->workFolder()));
    // Shows that the failed call was noted in what was read; without it, the next check would also
    // pass on empty text.
    QVERIFY(written.contains("D-1"));
    // The last group of digits has no space in it, so it would show up in both the plain and the
    // encoded form of the number.
    QVERIFY2(!written.contains("1234567"), written.right(2000).constData());
}

void TestFallbacks::contactCallReachesModemManager()
{
    // The dialer's file still declares tel:, so only this entry keeps it from taking the call.
    QVERIFY(writeList("[Removed Associations]\nx-scheme-handler/tel=fakedialer.desktop;\n"));
    const QString calls = folder("modemmanager.log");
    QProcess modemManager;
    const auto stop = stopWhenDone(modemManager);
    QVERIFY(tapTessaBesideModemManager(modemManager, calls));

    // Start is the second of the two lines, so waiting for it lets the whole log be compared.
    QTRY_VERIFY_WITH_TIMEOUT(TestFiles::readFile(calls).contains("Start"),
                             LauncherDisplay::Deadline);
    // Here the number goes out as the contact has it, with its spaces and without the encoding of
    // a tel: address.
    QCOMPARE(TestFiles::readFile(calls),
             "CreateCall /org/freedesktop/ModemManager1/Modem/1 " + TessasNumber
                     + "\nStart /org/freedesktop/ModemManager1/Call/1\n");
    QVERIFY(m_display->visibleWindows(CallNotPlaced).isEmpty());
}

void TestFallbacks::contactCallWithoutTelephonySaysSo()
{
    QVERIFY(writeList("[Removed Associations]\nx-scheme-handler/tel=fakedialer.desktop;\n"));
    QVERIFY(m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment()));
    QVERIFY(tap(Tessa));
    QVERIFY(!m_display->waitForWindow(CallNotPlaced).isEmpty());
    QVERIFY(TestFiles::readFile(TestFiles::traceFile(m_display->workFolder())).contains("D-1"));
}

void TestFallbacks::applicationThatCannotStartSaysSo_data()
{
    // Two ways to fail: the program's file is absent, or it is there but may not be executed.
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("Tide Missing");
    QTest::newRow("not executable") << QStringLiteral("Tide Locked");
}

void TestFallbacks::applicationThatCannotStartSaysSo()
{
    QFETCH(QString, name);
    QVERIFY(m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment()));
    QVERIFY(tap(name));
    const QString box = m_display->waitForWindow(NotStarted);
    QVERIFY(!box.isEmpty());
    QVERIFY(m_display->waitForNoWindow(Chooser));
    QVERIFY(TestFiles::readFile(TestFiles::traceFile(m_display->workFolder())).contains("PL-1"));
    // The locked script touches a relative path, so a run would show in the launcher's work
    // folder.
    QVERIFY(!QFile::exists(m_display->workFolder() + QStringLiteral("/tide-ran")));

    // The box stands in nobody's way.
    QVERIFY(m_display->requestInputLayer());
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
}

// The desktop has a dialer too, yet the phone's call service, which the bus
// starts at the call, gets the call: as it always did.
void TestFallbacks::phoneCallServiceComesFirst()
{
    // The dialer is made the default on purpose: were the service not asked first, the call would
    // go there.
    QVERIFY(TestFiles::writeFile(
            m_display->seenSettings() + QStringLiteral("/mimeapps.list"),
            "[Default Applications]\nx-scheme-handler/tel=fakedialer.desktop\n"));
    QFile::remove(folder("fakedialer.called"));
    const QString address = environment().value(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"));
    const QString calls = folder("csd-calls.log");
    QVERIFY(TestFiles::writeFile(
            qEnvironmentVariable("XDG_DATA_HOME")
                    + QStringLiteral("/dbus-1/services/com.nokia.csd.Call.service"),
            "[D-BUS Service]\nName=com.nokia.csd.Call\nExec=/usr/bin/env DBUS_SYSTEM_BUS_ADDRESS="
                    + address.toUtf8() + " " TELEPHONY_STANDIN " " + calls.toUtf8() + "\n"));
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fallbacks"));
    // Makes the running bus read its service files again, as this one was written after it
    // started.
    bus.call(QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("ReloadConfig")));
    QTRY_VERIFY(bus.interface()->activatableServiceNames().value().contains(
            QStringLiteral("com.nokia.csd.Call")));
    // Startable but not yet running, so it must be the launcher's call that brings the service up.
    QVERIFY(!bus.interface()->isServiceRegistered(QStringLiteral("com.nokia.csd.Call")));

    QVERIFY(m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment()));
    QVERIFY(tap(Tessa));
    QTRY_COMPARE_WITH_TIMEOUT(TestFiles::readFile(calls), TessasNumber + "\t0\n",
                              LauncherDisplay::Deadline);
    // Checked only after the service has logged the number, when the choice between the two has
    // been made.
    QVERIFY(!QFile::exists(folder("fakedialer.called")));
}

ZINTARO_TEST_MAIN(TestFallbacks)

#include "tst_fallbacks.moc"
