#include "testmain.h"

#include "activation/qtocroptionsdialog.h"
#include "app/lookandfeel.h"
#include "input/qtocrinputdialog.h"
#include "launcherdisplay.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QSettings>

#include <memory>

namespace {

const QString InputLayer = LauncherDisplay::InputLayerTitle;
const QString Chooser = LauncherDisplay::ChooserTitle;
const QString Preferences = QStringLiteral("Set your preferences");
const QString Introduction = QStringLiteral("Introduction");

QByteArray application(const QByteArray &name, const QByteArray &marker)
{
    return "[Desktop Entry]\nName=" + name + "\nExec=touch " + marker + "\nType=Application\n";
}

QByteArray contact(const QByteArray &name, const QByteArray &number)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL:" + number + "\r\nEND:VCARD\r\n";
}

bool hasDrawing(const QString &path)
{
    const QImage image(path);
    if (image.isNull())
        return false;
    const QRgb background = image.pixel(0, 0);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                return true;
    return false;
}

} // namespace

class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void introductionOnlyOnFirstStart();
    void shakeOpensInputLayerUnlessLocked();
    void sessionBusRequestOpensInputLayer();
    void tracedLetterOpensChooserAndTapStartsApplication();
    void tapOnContactCallsTheNumber();
    void minimizeCtrlAndActivationKey();
    void optionsQuitEndsWithStatusOne();
    void installedCommandStartsResident();
    void secondStartOpensTheRunningLayer();

private:
    void writeLetterT();
    QString openChooserWithT();
    QString folder(const QString &name) const { return QDir::current().filePath(name); }

    std::unique_ptr<LauncherDisplay> m_display;
};

void TestEndToEnd::initTestCase()
{
    for (const char *tool : {"Xvfb", "fluxbox", "xdotool", "xprop", "import", "dbus-daemon"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("missing tool: ") + QString::fromLatin1(tool)));
    TestFiles::writeFile(folder("applications/a-anchor.desktop"), application("Anchor", "launched-anchor"));
    TestFiles::writeFile(folder("applications/l-lighthouse.desktop"), application("Lighthouse", "launched-lighthouse"));
    TestFiles::writeFile(folder("applications/t-tiller.desktop"), application("Tiller", "launched-tiller"));
    TestFiles::writeFile(folder("contacts/lena.vcf"), contact("Lena Lind", "+442079460011"));
    TestFiles::writeFile(folder("contacts/tessa.vcf"), contact("Tessa Tamm", "+358401234567"));
    // The mirrors below read the same catalogue and use the same look.
    qputenv("ZINTARO_APPLICATIONS_DIR", folder("applications").toLocal8Bit());
    qputenv("ZINTARO_CONTACTS_DIR", folder("contacts").toLocal8Bit());
    install_look_and_feel(*qApp);
    m_display = std::make_unique<LauncherDisplay>(folder("display"), folder("applications"), folder("contacts"));
    QVERIFY(m_display->isReady());
}

void TestEndToEnd::cleanupTestCase()
{
    m_display.reset();
}

void TestEndToEnd::cleanup()
{
    QVERIFY(m_display->stop());
    QFile log(m_display->folder() + QStringLiteral("/launcher.log"));
    if (QTest::currentTestFailed() && log.open(QIODevice::ReadOnly))
        qWarning("%s", log.readAll().right(4000).constData());
    log.remove();
}

void TestEndToEnd::introductionOnlyOnFirstStart()
{
    const QString settings = folder("first-start");
    QVERIFY(m_display->start(settings));
    const QString box = m_display->waitForWindow(Introduction);
    QVERIFY(!box.isEmpty());
    QMessageBox mirror(QMessageBox::Information, Introduction,
                       QStringLiteral("It seems that you are using this app for the first time. All you have to do "
                                      "is shake your phone, use your finger or stylus to trace the first letter of "
                                      "the contact or app you wish to open, and press Done!"),
                       QMessageBox::Ok);
    mirror.button(QMessageBox::Ok)->setObjectName(QStringLiteral("ok"));
    QVERIFY(m_display->click(m_display->positionOf(&mirror, QStringLiteral("ok"), box)));
    QVERIFY(m_display->waitForNoWindow(Introduction));
    QCOMPARE(QSettings(settings + QStringLiteral("/Morvane/Zintaro.conf"), QSettings::IniFormat).value("new").toInt(), 1);

    QVERIFY(m_display->start(settings));
    QVERIFY(m_display->requestInputLayer());
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
    QVERIFY(m_display->visibleWindows(Introduction).isEmpty());
}

void TestEndToEnd::shakeOpensInputLayerUnlessLocked()
{
    QVERIFY(m_display->start(QString(), true));
    QVERIFY(m_display->shake());
    QVERIFY(m_display->waitForWindow(InputLayer, 1500).isEmpty());

    QVERIFY(m_display->setLocked(false));
    QVERIFY(m_display->shake());
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
}

void TestEndToEnd::sessionBusRequestOpensInputLayer()
{
    QVERIFY(m_display->start());
    QVERIFY(m_display->visibleWindows(InputLayer).isEmpty());
    QVERIFY(m_display->requestInputLayer());
    // Maximised by the window manager: the whole screen.
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
}

void TestEndToEnd::writeLetterT()
{
    QVERIFY(m_display->requestInputLayer());
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    QVERIFY(!layer.isEmpty());
    QVERIFY(m_display->traceLetterT(layer));
    QVERIFY(m_display->pressDone(layer));
}

QString TestEndToEnd::openChooserWithT()
{
    writeLetterT();
    return m_display->waitForScreenWindow(Chooser);
}

void TestEndToEnd::tracedLetterOpensChooserAndTapStartsApplication()
{
    QVERIFY(m_display->start());
    const QString chooser = openChooserWithT();
    QVERIFY(!chooser.isEmpty());
    QVERIFY(hasDrawing(m_display->workFolder() + QStringLiteral("/QtOcrWidget.png")));

    // Unfiltered, the first row would be Anchor.
    QVERIFY(m_display->tapRow(chooser, 'T', QStringLiteral("Tiller")));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(m_display->workFolder() + QStringLiteral("/launched-tiller")),
                             LauncherDisplay::Deadline);
    QVERIFY(m_display->waitForNoLauncherWindow());
    QVERIFY(!QFile::exists(m_display->workFolder() + QStringLiteral("/launched-anchor")));
}

void TestEndToEnd::tapOnContactCallsTheNumber()
{
    QVERIFY(m_display->start());
    const QString chooser = openChooserWithT();
    QVERIFY(!chooser.isEmpty());

    // Unfiltered, the second row would be Lighthouse.
    QVERIFY(m_display->tapRow(chooser, 'T', QStringLiteral("Tessa Tamm")));
    QFile calls(m_display->callsLog());
    QTRY_VERIFY_WITH_TIMEOUT(calls.exists() && calls.size() > 0, LauncherDisplay::Deadline);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QCOMPARE(calls.readAll(), QByteArray("+358401234567\t0\n"));
    QVERIFY(m_display->waitForNoLauncherWindow());
}

void TestEndToEnd::minimizeCtrlAndActivationKey()
{
    QVERIFY(m_display->start());
    const int before = m_display->exitAppViewCount();

    const QString chooser = openChooserWithT();
    QVERIFY(!chooser.isEmpty());
    QVERIFY(m_display->key(QStringLiteral("1"), chooser));
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    QVERIFY(!layer.isEmpty());
    QVERIFY(m_display->waitForNoWindow(Chooser));

    QVERIFY(m_display->key(QStringLiteral("ctrl"), layer));
    QVERIFY(m_display->waitForNoWindow(InputLayer));
    QTRY_COMPARE_WITH_TIMEOUT(m_display->exitAppViewCount(), before + 1, LauncherDisplay::Deadline);

    QVERIFY(m_display->requestInputLayer());
    const QString again = m_display->waitForScreenWindow(InputLayer);
    QVERIFY(!again.isEmpty());
    QtOcrInputDialog mirror;
    QVERIFY(m_display->click(m_display->positionOf(&mirror, QStringLiteral("pushButton"), again)));
    QVERIFY(m_display->waitForNoWindow(InputLayer));
    QTRY_COMPARE_WITH_TIMEOUT(m_display->exitAppViewCount(), before + 2, LauncherDisplay::Deadline);
}

void TestEndToEnd::optionsQuitEndsWithStatusOne()
{
    QVERIFY(m_display->start());
    QVERIFY(m_display->requestInputLayer());
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    QVERIFY(!layer.isEmpty());
    QtOcrInputDialog layerMirror;
    QVERIFY(m_display->click(m_display->positionOf(&layerMirror, QStringLiteral("button_options"), layer)));
    const QString preferences = m_display->waitForScreenWindow(Preferences);
    QVERIFY(!preferences.isEmpty());
    QtOcrOptionsDialog mirror;
    QVERIFY(m_display->click(m_display->positionOf(&mirror, QStringLiteral("btnQuit"), preferences)));
    QVERIFY(m_display->launcher().waitForFinished(LauncherDisplay::Deadline));
    QCOMPARE(m_display->launcher().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_display->launcher().exitCode(), 1);
}

// The command in bin runs the program at the path baked in at configuration;
// under a staging folder that path is only found with the folder in front.
void TestEndToEnd::installedCommandStartsResident()
{
    const QString stage = folder("stage");
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DESTDIR"), stage);
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::ForwardedChannels);
    install.start(QStringLiteral(CMAKE_COMMAND), {QStringLiteral("--install"), QStringLiteral(ZINTARO_BUILD_DIR)});
    QVERIFY(install.waitForFinished(60000));
    QCOMPARE(install.exitCode(), 0);

    const QString programDir = QStringLiteral(ZINTARO_PROGRAM_DIR);
    for (const QString &file : {programDir + QStringLiteral("/zintaro"),
                                programDir + QStringLiteral("/tessdata/eng.traineddata"),
                                QStringLiteral(ZINTARO_DATA_DIR "/applications/zintaro.desktop"),
                                QStringLiteral(ZINTARO_AUTOSTART_DIR "/zintaro.desktop")})
        QVERIFY2(QFile::exists(stage + file), qPrintable(file));

    QFile command(stage + QStringLiteral(ZINTARO_BIN_DIR "/zintaro"));
    QVERIFY(command.open(QIODevice::ReadOnly));
    QVERIFY(command.permissions() & QFileDevice::ExeOwner);
    const QByteArray script = command.readAll();
    QVERIFY(script.contains('"' + programDir.toLocal8Bit() + "/zintaro\""));
    const QString staged = folder("zintaro-staged");
    TestFiles::writeFile(staged, QByteArray(script).replace(programDir.toLocal8Bit(), (stage + programDir).toLocal8Bit()));
    QVERIFY(QFile::setPermissions(staged, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const QString home = folder("installed-home");
    QProcessEnvironment launcherEnvironment = m_display->launcherEnvironment(m_display->seenSettings());
    launcherEnvironment.insert(QStringLiteral("HOME"), home);
    launcherEnvironment.remove(QStringLiteral("XDG_STATE_HOME"));
    QVERIFY(m_display->startProgram(staged, launcherEnvironment));
    QVERIFY(m_display->visibleWindows(InputLayer).isEmpty());
    // Start-up traces where it found the engine's data: beside the program.
    QFile trace(home + QStringLiteral("/.local/state/zintaro/trace_out.txt"));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QVERIFY(trace.readAll().contains((stage + programDir + QStringLiteral("/tessdata/eng.traineddata")).toLocal8Bit()));
    QCOMPARE(m_display->launcher().state(), QProcess::Running);
    QVERIFY(m_display->requestInputLayer());
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
}

// Run again, as a desktop shortcut would: the running launcher opens its
// layer, and the second leaves the files they share in the working folder
// to it.
void TestEndToEnd::secondStartOpensTheRunningLayer()
{
    QVERIFY(m_display->start());
    const QString traceFile = m_display->workFolder() + QStringLiteral("/trace_out.txt");
    const QByteArray before = TestFiles::readFile(traceFile);
    QCOMPARE(before.count("TRACE 'dataPath.toStdString()'"), 1);

    QProcess second;
    second.setProcessEnvironment(m_display->launcherEnvironment(m_display->seenSettings()));
    second.setWorkingDirectory(m_display->workFolder());
    second.start(qEnvironmentVariable("ZINTARO_BINARY"), QStringList());
    QVERIFY(second.waitForFinished(LauncherDisplay::Deadline));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput(), QByteArray());

    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
    QCOMPARE(m_display->launcher().state(), QProcess::Running);
    const QByteArray after = TestFiles::readFile(traceFile);
    QVERIFY2(after.startsWith(before), "the trace file was emptied");
    QCOMPARE(after.count("TRACE 'dataPath.toStdString()'"), 1);
    QVERIFY(after.mid(before.size()).contains("TRACE_FUNC show_input_layer"));
}

ZINTARO_TEST_MAIN(TestEndToEnd)

#include "tst_endtoend.moc"
