/*
 * Runs the launcher program as a process of its own on a test display and checks from outside what
 * a user would notice: windows, screenshots, exit codes, started applications and logs. One
 * LauncherDisplay, made in initTestCase, serves every test; each test starts the launcher itself,
 * and cleanup stops it and clears the taught letters and the log. To aim clicks, tests build the
 * launcher's dialogs a second time in this process as mirrors and carry a named widget's position
 * over to the real window. That works only while both processes use the same catalogue folders and
 * the same look.
 */
#include "testmain.h"

#include "activation/qtocroptionsdialog.h"
#include "app/lookandfeel.h"
#include "input/letterexamples.h"
#include "input/qtocrinputdialog.h"
#include "platform/desktopshell.h"
#include "platform/screencapture.h"
#include "launcherdisplay.h"
#include "launchersettings.h"
#include "processstat.h"
#include "openglstack.h"
#include "testfiles.h"

#include <QAbstractButton>
#include <QImage>
#include <QMessageBox>
#include <QScopeGuard>
#include <QSettings>

#include <csignal>
#include <memory>

namespace {

// Windows are found by title. The two titles spelled out here have to equal the ones the launcher
// sets, or the waits for those windows come back empty.
const QString InputLayer = LauncherDisplay::InputLayerTitle;
const QString Chooser = LauncherDisplay::ChooserTitle;
const QString Preferences = QStringLiteral("Set your preferences");
const QString Introduction = QStringLiteral("Introduction");

// Starting the entry leaves an empty file named by marker in the working directory of the started
// process, which is how a test sees from outside that exactly this entry ran. The name is
// relative, so tests look for it in the launcher's working folder.
QByteArray application(const QByteArray &name, const QByteArray &marker)
{
    return "[Desktop Entry]\nName=" + name + "\nExec=touch " + marker + "\nType=Application\n";
}

// vCard lines end in CR LF, hence the explicit line ends.
QByteArray contact(const QByteArray &name, const QByteArray &number)
{
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:" + name + "\r\nTEL:" + number + "\r\nEND:VCARD\r\n";
}

// A second start answers within its own deadline; this bound only keeps a
// hanging one from holding up the run.
constexpr int SecondStartBound = 15000;

// What a second start left behind. Look at ended before the exit code: it is false when the
// process ran past the bound or crashed, and the exit code then says nothing about the launcher's
// answer.
struct Ended
{
    bool ended = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// The last letter the launcher said it read, and the one it listed second;
// a space for none.
QPair<char, char> lastReading(const QByteArray &log)
{
    // The log writes a reading as label, two spaces, quote, letter. For "Char:  'I'" found at 0
    // the label is 5 long, so the letter is at 0 + 5 + 3 = 8.
    const auto last = [&log](const QByteArray &label, int from) {
        // A label that is missing gives -1, which is below every from used here and so becomes a
        // space.
        const int at = log.lastIndexOf(label + "  '");
        return at >= from ? log.at(at + label.size() + 3) : ' ';
    };
    const int read = log.lastIndexOf("Char:  '");
    // The second letter counts only if it was logged after the last "Char:". With 'I' and 'L'
    // logged first and then a lone 'T', the old "Second:" lies before the new "Char:", and the
    // result is T and a space rather than T and L.
    return { last("Char:", 0), read < 0 ? ' ' : last("Second:", read) };
}

// Takes the top left pixel as the background and looks for one pixel that differs, so an image of
// a single colour counts as empty, whatever the colour. A missing or unreadable file counts as
// empty too.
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

// Test slots run in the order they are declared, on one shared display. The private helpers report
// a failure through an empty string, a null image or false, so their callers have to check what
// they return.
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
    void closedWindowsLeaveTheLauncherResident();
    void layerShowsTheScreenLinedUpWithoutTheLauncher();
    void secondStartOpensTheRunningLayer();
    void layerOutOfViewComesBackByEveryWayIn_data();
    void layerOutOfViewComesBackByEveryWayIn();
    void lockedSessionKeepsTheLayerClosed();
    void lockStateFollowsARestartedLogind();
    void desktopFileAddedWhileRunningIsInNextChooser();
    void loneUprightStrokeListsIThenL();
    void tapTeachesTheNextIdenticalTrace();
    void paintsWithoutOpenGl_data();
    void paintsWithoutOpenGl();

private:
    Ended startAgain(const QString &settings = QString());
    bool putAway(const QString &how, const QString &layer, QProcess *cover);
    QImage screenPart(const QRect &part);
    bool layerStaysClosed();
    void writeLetterT();
    // A check that fails inside writeLetterT leaves only writeLetterT; the wait for the chooser
    // still follows. The test is marked as failed by then, and callers still check the title's
    // window for being empty before they use it.
    QString openChooserWithT();
    QString openChooserWith(const QVector<QPolygonF> &strokes);
    QByteArray launcherLog() const;
    QString openPreferences(const QString &layer);
    // Returns an empty string when the layer matches, otherwise the last reason why it did not.
    QString layerMismatch(const QString &layer, const QImage &pattern);
    // Makes an absolute path from the test's current directory. The launcher runs in another
    // working folder, where a relative path in its environment would lead elsewhere.
    QString folder(const QString &name) const { return QDir::current().filePath(name); }

    // Made in initTestCase and used by every test, so a launcher left running or a changed root
    // window would carry over from one test to the next.
    std::unique_ptr<LauncherDisplay> m_display;
};

void TestEndToEnd::initTestCase()
{
    // Checked first so that a missing tool is named, instead of showing up later as a wait that
    // runs out. A failure here keeps the tests from running at all.
    for (const char *tool : { "Xvfb", "fluxbox", "xdotool", "xprop", "import", "dbus-daemon" })
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("missing tool: ") + QString::fromLatin1(tool)));
    QVERIFY(TestFiles::writeFile(folder("applications/a-anchor.desktop"),
                                 application("Anchor", "launched-anchor")));
    QVERIFY(TestFiles::writeFile(folder("applications/i-inkwell.desktop"),
                                 application("Inkwell", "launched-inkwell")));
    QVERIFY(TestFiles::writeFile(folder("applications/l-lighthouse.desktop"),
                                 application("Lighthouse", "launched-lighthouse")));
    QVERIFY(TestFiles::writeFile(folder("applications/t-tiller.desktop"),
                                 application("Tiller", "launched-tiller")));
    QVERIFY(TestFiles::writeFile(folder("contacts/lena.vcf"),
                                 contact("Lena Lind", "+442079460011")));
    QVERIFY(TestFiles::writeFile(folder("contacts/tessa.vcf"),
                                 contact("Tessa Tamm", "+358401234567")));
    // The mirrors below read the same catalogue and use the same look.
    qputenv("ZINTARO_APPLICATIONS_DIR", folder("applications").toLocal8Bit());
    qputenv("ZINTARO_CONTACTS_DIR", folder("contacts").toLocal8Bit());
    // The mirrors' layout, and with it each position worked out from them, depends on the style
    // and fonts set here.
    installLookAndFeel(*qApp);
    m_display = std::make_unique<LauncherDisplay>(folder("display"), folder("applications"),
                                                  folder("contacts"));
    QVERIFY(m_display->isReady());
}

void TestEndToEnd::cleanupTestCase()
{
    m_display.reset();
}

// A tap teaches the next start the letter tapped; each test begins untaught.
void TestEndToEnd::cleanup()
{
    // The launcher has to be down before its examples and log are removed, or it could still write
    // to them after the next test has begun.
    QVERIFY(m_display->stop());
    LetterExamples(LetterExamples::defaultFileName()).forget();
    QFile log(m_display->folder() + QStringLiteral("/launcher.log"));
    if (QTest::currentTestFailed() && log.open(QIODevice::ReadOnly))
        qWarning("%s", log.readAll().right(4000).constData());
    // Tests count readings and search for the last one in this log, so what an earlier test wrote
    // must not remain.
    log.remove();
}

// Uses a settings folder of its own, since the other tests start with settings that have already
// seen the introduction. The same folder is then used for a second run, where the box has to stay
// away.
void TestEndToEnd::introductionOnlyOnFirstStart()
{
    const QString settings = folder("first-start");
    QVERIFY(m_display->start(settings));
    const QString box = m_display->waitForWindow(Introduction);
    QVERIFY(!box.isEmpty());
    // This box is only measured. Its text and button have to be the launcher's own, because the
    // length of the text decides where the OK button ends up.
    QMessageBox mirror(
            QMessageBox::Information, Introduction,
            QStringLiteral(
                    "It seems that you are using this app for the first time. All you have to do "
                    "is shake your phone, use your finger or stylus to trace the first letter of "
                    "the contact or app you wish to open, and press Done!"),
            QMessageBox::Ok);
    // A message box does not give its buttons names a test can rely on, and positionOf finds a
    // widget by its object name.
    mirror.button(QMessageBox::Ok)->setObjectName(QStringLiteral("ok"));
    // Asked while the box waits for its OK, the launcher says why nothing
    // opens, and its layer does not open later either.
    const Ended early = startAgain(settings);
    QVERIFY2(early.ended, "the second start hangs");
    QCOMPARE(early.exitCode, 1);
    QVERIFY2(early.err.contains("the introduction is open"), early.err.constData());
    QVERIFY(m_display->click(m_display->positionOf(&mirror, QStringLiteral("ok"), box)));
    QVERIFY(m_display->waitForNoWindow(Introduction));
    // Proving that nothing opens means waiting out the whole 1.5 seconds, so a request held back
    // during the introduction would still be noticed.
    QVERIFY(m_display->waitForWindow(InputLayer, 1500).isEmpty());
    const Ended later = startAgain(settings);
    QCOMPARE(later.exitCode, 0);
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
    // Read from the file itself: the introduction has been recorded as seen, which the next start
    // with the same settings depends on.
    QCOMPARE(QSettings(LauncherSettings::file(settings), QSettings::IniFormat).value("new").toInt(),
             1);

    QVERIFY(m_display->start(settings));
    QVERIFY(m_display->requestInputLayer());
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
    QVERIFY(m_display->visibleWindows(Introduction).isEmpty());
}

// The same shake is tried locked and then unlocked in one run, so the second half shows that the
// first was held back by the lock and not by a shake that never arrived.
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
    // Starting alone must not open the layer, otherwise the check after the request would prove
    // nothing.
    QVERIFY(m_display->visibleWindows(InputLayer).isEmpty());
    QVERIFY(m_display->requestInputLayer());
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

// Unlike openChooserWithT it makes no test checks of its own: whatever step fails, the result is
// an empty string, and the caller decides what that means.
QString TestEndToEnd::openChooserWith(const QVector<QPolygonF> &strokes)
{
    if (!m_display->requestInputLayer())
        return QString();
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    if (layer.isEmpty() || !m_display->traceOnCanvas(layer, strokes)
        || !m_display->pressDone(layer))
        return QString();
    return m_display->waitForScreenWindow(Chooser);
}

QByteArray TestEndToEnd::launcherLog() const
{
    return TestFiles::readFile(m_display->folder() + QStringLiteral("/launcher.log"));
}

void TestEndToEnd::tracedLetterOpensChooserAndTapStartsApplication()
{
    QVERIFY(m_display->start());
    const QString chooser = openChooserWithT();
    QVERIFY(!chooser.isEmpty());
    // The launcher saves the traced ink in its working folder; an image of one colour would mean
    // the strokes never reached the canvas.
    QVERIFY(hasDrawing(m_display->workFolder() + QStringLiteral("/QtOcrWidget.png")));

    // Unfiltered, the first row would be Anchor.
    QVERIFY(m_display->tapRow(chooser, 'T', QStringLiteral("Tiller")));
    // The application runs as a separate process, so its marker can appear some time after the tap
    // and has to be polled for.
    QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(m_display->workFolder() + QStringLiteral("/launched-tiller")),
            LauncherDisplay::Deadline);
    QVERIFY(m_display->waitForNoLauncherWindow());
    QVERIFY(!QFile::exists(m_display->workFolder() + QStringLiteral("/launched-anchor")));
}

void TestEndToEnd::tapOnContactCallsTheNumber()
{
    QVERIFY(m_display->start());
    const QString chooser = openChooserWithT();
    QVERIFY(!chooser.isEmpty());

    // Unfiltered, the second row would be Inkwell.
    QVERIFY(m_display->tapRow(chooser, 'T', QStringLiteral("Tessa Tamm")));
    QFile calls(m_display->callsLog());
    // The size is checked along with existence because the file can exist for a moment before the
    // number is written to it.
    QTRY_VERIFY_WITH_TIMEOUT(calls.exists() && calls.size() > 0, LauncherDisplay::Deadline);
    QVERIFY(calls.open(QIODevice::ReadOnly));
    QCOMPARE(calls.readAll(), QByteArray("+358401234567\t0\n"));
    QVERIFY(m_display->waitForNoLauncherWindow());
    // The number went to the telephony service, and nowhere else.
    const QByteArray written =
            TestFiles::readFile(m_display->folder() + QStringLiteral("/launcher.log"))
            + TestFiles::readFile(TestFiles::traceFile(m_display->workFolder()));
    // Shows that the launcher's output was really read. Without it the two checks below would also
    // pass on empty or missing files.
    QVERIFY(written.contains("QWD-SA-1"));
    // Searched without the leading plus, so the number is found in either spelling.
    QVERIFY2(!written.contains("358401234567"), "the number was written out");
    QVERIFY2(!written.contains("Tessa"), "the name was written out");
}

// Goes through three keys and buttons in one run: the activation key turns the chooser into the
// layer, Ctrl closes the layer, and so does the minimize button. Each of the two closings has to
// send exactly one more request to leave the application view.
void TestEndToEnd::minimizeCtrlAndActivationKey()
{
    QVERIFY(m_display->start());
    // Counted from here because the display, and possibly its count, outlives a single test. Going
    // from chooser to layer should add nothing, so the total ends at before + 2.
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
    ScreenCapture capture;
    DesktopShell shell;
    QtOcrInputDialog mirror(capture, shell);
    QVERIFY(m_display->click(m_display->positionOf(&mirror, QStringLiteral("pushButton"), again)));
    QVERIFY(m_display->waitForNoWindow(InputLayer));
    QTRY_COMPARE_WITH_TIMEOUT(m_display->exitAppViewCount(), before + 2, LauncherDisplay::Deadline);
}

// Builds a fresh mirror of the layer on each call, so the layer handed in only has to be open. An
// empty result means that either the click or the wait for the dialog failed.
QString TestEndToEnd::openPreferences(const QString &layer)
{
    ScreenCapture capture;
    DesktopShell shell;
    QtOcrInputDialog mirror(capture, shell);
    if (!m_display->click(m_display->positionOf(&mirror, QStringLiteral("button_options"), layer)))
        return QString();
    return m_display->waitForScreenWindow(Preferences);
}

void TestEndToEnd::optionsQuitEndsWithStatusOne()
{
    QVERIFY(m_display->start());
    QVERIFY(m_display->requestInputLayer());
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    QVERIFY(!layer.isEmpty());
    const QString preferences = openPreferences(layer);
    QVERIFY(!preferences.isEmpty());
    QtOcrOptionsDialog mirror;
    QVERIFY(m_display->click(
            m_display->positionOf(&mirror, QStringLiteral("btnQuit"), preferences)));
    QVERIFY(m_display->launcher().waitForFinished(LauncherDisplay::Deadline));
    // An exit code means something only after a normal exit, so a crash is ruled out before the
    // status is compared.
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
    // DESTDIR makes the install step put its whole tree below the stage folder while the paths
    // written into the files stay those of the real installation.
    environment.insert(QStringLiteral("DESTDIR"), stage);
    install.setProcessEnvironment(environment);
    // Lets the install step's messages through to the test output, where they explain a failed
    // exit code.
    install.setProcessChannelMode(QProcess::ForwardedChannels);
    install.start(QStringLiteral(CMAKE_COMMAND),
                  { QStringLiteral("--install"), QStringLiteral(ZINTARO_BUILD_DIR) });
    QVERIFY(install.waitForFinished(60000));
    QCOMPARE(install.exitCode(), 0);

    const QString programDir = QStringLiteral(ZINTARO_PROGRAM_DIR);
    for (const QString &file : { programDir + QStringLiteral("/zintaro"),
                                 programDir + QStringLiteral("/zintaro-resident"),
                                 programDir + QStringLiteral("/tessdata/eng.traineddata"),
                                 QStringLiteral(ZINTARO_DATA_DIR "/applications/zintaro.desktop"),
                                 QStringLiteral(ZINTARO_AUTOSTART_DIR "/zintaro.desktop") })
        QVERIFY2(QFile::exists(stage + file), qPrintable(file));

    QFile command(stage + QStringLiteral(ZINTARO_BIN_DIR "/zintaro"));
    QVERIFY(command.open(QIODevice::ReadOnly));
    QVERIFY(command.permissions() & QFileDevice::ExeOwner);
    const QByteArray script = command.readAll();
    // The quotes matter: the command has to call the program by its full path as one word, even if
    // that path contains spaces.
    QVERIFY(script.contains('"' + programDir.toLocal8Bit() + "/zintaro\""));
    const QString staged = folder("zintaro-staged");
    // The edit is made on a copy, leaving the installed script as it is. With a program folder of
    // /opt/p, a call to "/opt/p/zintaro" becomes one to the same path below the stage folder,
    // where the program really is.
    QVERIFY(TestFiles::writeFile(staged,
                                 QByteArray(script).replace(programDir.toLocal8Bit(),
                                                            (stage + programDir).toLocal8Bit())));
    QVERIFY(QFile::setPermissions(staged, QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    const QString home = folder("installed-home");
    QProcessEnvironment launcherEnvironment =
            m_display->launcherEnvironment(m_display->seenSettings());
    // With a home of its own and no XDG_STATE_HOME, the launcher has to fall back to
    // .local/state/zintaro below that home, which is where the trace is looked for next.
    launcherEnvironment.insert(QStringLiteral("HOME"), home);
    launcherEnvironment.remove(QStringLiteral("XDG_STATE_HOME"));
    QVERIFY(m_display->startProgram(staged, launcherEnvironment));
    QVERIFY(m_display->visibleWindows(InputLayer).isEmpty());
    // Start-up traces where it found the engine's data: beside the program.
    QFile trace(TestFiles::traceFile(home + QStringLiteral("/.local/state/zintaro")));
    QVERIFY(trace.open(QIODevice::ReadOnly));
    QVERIFY(trace.readAll().contains(
            (stage + programDir + QStringLiteral("/tessdata/eng.traineddata")).toLocal8Bit()));
    QCOMPARE(m_display->launcher().state(), QProcess::Running);
    QVERIFY(m_display->requestInputLayer());
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
}

// Closed through the window manager, no window ends the launcher or leaves
// it deaf: each way in opens the layer again. What it started runs on, also
// once the launcher has ended.
void TestEndToEnd::closedWindowsLeaveTheLauncherResident()
{
    const QString tugboatEntry = folder("applications/t-tugboat.desktop");
    // The shell writes its own process number and then turns into sleep through exec, which keeps
    // the number. The file therefore names the process that goes on running, not a shell that has
    // ended.
    QVERIFY(TestFiles::writeFile(tugboatEntry,
                                 "[Desktop Entry]\nName=Tugboat\nExec=sh -c \"echo $$ > "
                                 "tugboat.pid; exec sleep 600\"\n"));
    // Removed on every way out of the test, since a further T entry would change the choosers of
    // later tests.
    const auto removeEntry = qScopeGuard([&tugboatEntry] { QFile::remove(tugboatEntry); });
    QVERIFY(m_display->start());
    const QString chooser = openChooserWithT();
    QVERIFY(!chooser.isEmpty());
    QVERIFY(m_display->tapRow(chooser, 'T', QStringLiteral("Tugboat")));
    const QString pidFile = m_display->workFolder() + QStringLiteral("/tugboat.pid");
    // The line end is written last, so waiting for it avoids reading half a number.
    QTRY_VERIFY_WITH_TIMEOUT(TestFiles::readFile(pidFile).endsWith('\n'),
                             LauncherDisplay::Deadline);
    const qint64 tugboat = TestFiles::readFile(pidFile).trimmed().toLongLong();
    // Started programs outlive the launcher by design, so nothing else would end this one before
    // its 600 seconds are over.
    const auto stopTugboat = qScopeGuard([tugboat] { kill(pid_t(tugboat), SIGKILL); });

    const int left = m_display->exitAppViewCount();
    QVERIFY(m_display->requestInputLayer());
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    QVERIFY(!layer.isEmpty());
    m_display->closeWindow(layer);
    QVERIFY(m_display->waitForNoWindow(InputLayer));
    // Closing through the window manager has to count as leaving the application view, just as
    // Ctrl and the minimize button do.
    QTRY_COMPARE_WITH_TIMEOUT(m_display->exitAppViewCount(), left + 1, LauncherDisplay::Deadline);

    const QString again = openChooserWithT();
    QVERIFY(!again.isEmpty());
    m_display->closeWindow(again);
    QVERIFY(m_display->waitForNoLauncherWindow());
    QCOMPARE(m_display->launcher().state(), QProcess::Running);
    QVERIFY(m_display->shake());
    const QString shaken = m_display->waitForScreenWindow(InputLayer);
    QVERIFY(!shaken.isEmpty());

    const QString preferences = openPreferences(shaken);
    QVERIFY(!preferences.isEmpty());
    m_display->closeWindow(preferences);
    QVERIFY(m_display->waitForNoLauncherWindow());
    QVERIFY(m_display->requestInputLayer());
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
    QCOMPARE(m_display->launcher().state(), QProcess::Running);

    QVERIFY(ProcessStat::of(tugboat).isRunning());
    // The launcher is stopped here rather than left to cleanup, so that the last check can show
    // Tugboat surviving it.
    QVERIFY(m_display->stop());
    QVERIFY(ProcessStat::of(tugboat).isRunning());
}

// Compares the screen around the layer's canvas and captions with the pattern on the root window.
// It takes new screenshots for up to ten seconds, because a window can be mapped before it is
// fully painted, and keeps the reason from the latest try for the failure message.
QString TestEndToEnd::layerMismatch(const QString &layer, const QImage &pattern)
{
    const QString shot = m_display->folder() + QStringLiteral("/layer.png");
    QString mismatch;
    LauncherDisplay::pollUntil(
            [&] {
                mismatch = m_display->screenshot(shot) ? LauncherDisplay::mismatchOnMargins(
                                   QImage(shot), pattern, m_display->geometry(layer))
                                                       : QStringLiteral("no screenshot");
                return mismatch.isEmpty();
            },
            10000);
    return mismatch;
}

// Around its canvas and captions the layer shows the screen as the user left
// it, lined up with it, and never the chooser it replaced.
void TestEndToEnd::layerShowsTheScreenLinedUpWithoutTheLauncher()
{
    const QImage pattern = LauncherDisplay::screenPattern();
    // The pattern has to be on the screen before the layer opens, since the layer shows a picture
    // of what was there.
    QVERIFY(m_display->showOnRoot(pattern));
    // The root window outlives the test, so it is painted black again even when a check fails.
    const auto plainRoot = qScopeGuard([this, &pattern] {
        QImage black(pattern.size(), QImage::Format_RGB32);
        black.fill(Qt::black);
        m_display->showOnRoot(black);
    });
    QVERIFY(m_display->start());
    QVERIFY(m_display->requestInputLayer());
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    QVERIFY(!layer.isEmpty());
    QString mismatch = layerMismatch(layer, pattern);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));

    QVERIFY(m_display->traceLetterT(layer));
    QVERIFY(m_display->pressDone(layer));
    const QString chooser = m_display->waitForScreenWindow(Chooser);
    QVERIFY(!chooser.isEmpty());
    QVERIFY(m_display->key(QStringLiteral("1"), chooser));
    const QString again = m_display->waitForScreenWindow(InputLayer);
    QVERIFY(!again.isEmpty());
    QVERIFY(m_display->waitForNoWindow(Chooser));
    // The chooser was on the screen just before this layer opened. If its picture had been taken
    // too early, the chooser would show up here as a mismatch.
    mismatch = layerMismatch(again, pattern);
    QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));
}

// Run again, as a desktop shortcut would: the running launcher opens its
// layer, and the second leaves the files they share in the working folder
// to it.
void TestEndToEnd::secondStartOpensTheRunningLayer()
{
    QVERIFY(m_display->start());
    const QString traceFile = TestFiles::traceFile(m_display->workFolder());
    // Taken before the second start, so that what was there can be told apart from what is added.
    // The counted line is written once when a launcher starts up; a second count would mean that
    // the second program began a launcher of its own.
    const QByteArray before = TestFiles::readFile(traceFile);
    QCOMPARE(before.count("TRACE 'dataPath.toStdString()'"), 1);

    const Ended second = startAgain();
    QVERIFY2(second.ended, "the second start hangs");
    QCOMPARE(second.exitCode, 0);
    // A successful second start prints nothing.
    QCOMPARE(second.out, QByteArray());

    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
    QCOMPARE(m_display->launcher().state(), QProcess::Running);
    const QByteArray after = TestFiles::readFile(traceFile);
    QVERIFY2(after.startsWith(before), "the trace file was emptied");
    QCOMPARE(after.count("TRACE 'dataPath.toStdString()'"), 1);
    // Looks only at what was added after the first reading, so the entry has to come from the
    // running launcher opening its layer on this request.
    QVERIFY(after.mid(before.size()).contains("TRACE_FUNC show_input_layer"));
}

// As a desktop shortcut runs it, in the running launcher's working folder.
Ended TestEndToEnd::startAgain(const QString &settings)
{
    QProcess second;
    second.setProcessEnvironment(m_display->launcherEnvironment(
            settings.isEmpty() ? m_display->seenSettings() : settings));
    second.setWorkingDirectory(m_display->workFolder());
    second.start(qEnvironmentVariable("ZINTARO_BINARY"), QStringList());
    Ended result;
    // The exit status is looked at only if the process finished in time. One that hangs is ended
    // when the QProcess goes out of scope.
    result.ended =
            second.waitForFinished(SecondStartBound) && second.exitStatus() == QProcess::NormalExit;
    result.exitCode = second.exitCode();
    result.out = second.readAllStandardOutput();
    result.err = second.readAllStandardError();
    return result;
}

// Photographs the whole screen and cuts the part out, so whatever covers the layer is in the
// picture as well. The image is null if no screenshot could be taken.
QImage TestEndToEnd::screenPart(const QRect &part)
{
    const QString shot = m_display->folder() + QStringLiteral("/part.png");
    return m_display->screenshot(shot) ? QImage(shot).copy(part) : QImage();
}

// Out of the user's view, as a window manager or another program can put it.
bool TestEndToEnd::putAway(const QString &how, const QString &layer, QProcess *cover)
{
    if (how == QLatin1String("minimised"))
        return m_display->minimize(layer) && m_display->waitForNoWindow(InputLayer);
    if (how == QLatin1String("unmapped"))
        return m_display->unmap(layer) && m_display->waitForNoWindow(InputLayer);
    const QString title = QStringLiteral("Covering");
    // Started once and kept for the later rounds, in which it only needs raising again.
    if (cover->state() == QProcess::NotRunning) {
        cover->setProcessEnvironment(m_display->launcherEnvironment(QString()));
        cover->start(QStringLiteral("xmessage"),
                     { QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                       QStringLiteral("800x480+0+0"), title });
    }
    const QString window = m_display->waitForWindow(title);
    return !window.isEmpty() && m_display->activate(window);
}

// Iconified, unmapped or covered from outside, the layer comes back by every
// way in: full screen, on top, with the drawing as it was.
void TestEndToEnd::layerOutOfViewComesBackByEveryWayIn_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("minimised") << QStringLiteral("minimised");
    QTest::newRow("unmapped") << QStringLiteral("unmapped");
    QTest::newRow("covered") << QStringLiteral("covered");
}

// Each row tries all four ways in on one and the same layer, so three rows give twelve returns,
// and the drawing has to survive four rounds in each. The screenshot made before the first round
// is the measure for all of them.
void TestEndToEnd::layerOutOfViewComesBackByEveryWayIn()
{
    QFETCH(QString, how);
    QVERIFY(m_display->start());
    QVERIFY(m_display->requestInputLayer());
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    QVERIFY(!layer.isEmpty());
    QVERIFY(m_display->traceLetterT(layer));
    ScreenCapture capture;
    DesktopShell shell;
    QtOcrInputDialog mirror(capture, shell);
    const QRect canvas = m_display->rectOf(&mirror, QStringLiteral("ocr_widget"), layer);
    const QImage drawing = screenPart(canvas);
    QVERIFY(!drawing.isNull());
    QProcess cover;
    // Declared after the process, so it runs before the process object is destroyed and leaves no
    // covering window for the next row. It does nothing if no cover was started.
    const auto closeCover = qScopeGuard([&cover] {
        cover.kill();
        cover.waitForFinished();
    });

    const QVector<QPair<QString, std::function<bool()>>> waysIn = {
        { QStringLiteral("shake"),
          [this] {
              return m_display->shake();
          } },
        { QStringLiteral("activation key"),
          [this, &layer] {
              return m_display->sendKey(QStringLiteral("1"), layer);
          } },
        { QStringLiteral("request"),
          [this] {
              return m_display->requestInputLayer();
          } },
        { QStringLiteral("second start"),
          [this] {
              return startAgain().exitCode == 0;
          } },
    };
    for (const auto &[way, comeBack] : waysIn) {
        QVERIFY2(putAway(how, layer, &cover), qPrintable(way));
        // Waits until the drawing is really out of sight. Otherwise the comparison after the
        // return could match a screen on which the layer had never gone away.
        QVERIFY(LauncherDisplay::pollUntil([&] { return screenPart(canvas) != drawing; }));
        QVERIFY2(comeBack(), qPrintable(way));
        QVERIFY2(!m_display->waitForScreenWindow(InputLayer).isEmpty(), qPrintable(way));
        // A mapped layer is not enough: it can still be below the cover or not yet painted, so the
        // canvas has to match pixel for pixel within ten seconds.
        QVERIFY2(LauncherDisplay::pollUntil([&] { return screenPart(canvas) == drawing; }, 10000),
                 qPrintable(way + QStringLiteral(": the drawing is not on top as it was")));
    }
}

// Takes the full 1.5 seconds when all is well, because only the time running out shows that no
// layer came.
bool TestEndToEnd::layerStaysClosed()
{
    return m_display->waitForWindow(InputLayer, 1500).isEmpty();
}

// While the session is locked no way in opens the layer, with its picture of
// the screen, over the locked session; the desktop's request and a second
// start are told why.
void TestEndToEnd::lockedSessionKeepsTheLayerClosed()
{
    QVERIFY(m_display->start());
    // The activation key reaches the launcher only through a window of its
    // own on screen, here the chooser.
    const QString chooser = openChooserWithT();
    QVERIFY(!chooser.isEmpty());
    QVERIFY(m_display->setLocked(true));

    QVERIFY(m_display->shake());
    QVERIFY2(layerStaysClosed(), "shake");
    QVERIFY(m_display->sendKey(QStringLiteral("1"), chooser));
    QVERIFY2(layerStaysClosed(), "activation key");
    // The request has to be turned down, not just ignored: the caller gets a failure back.
    QVERIFY(!m_display->requestInputLayer());
    QVERIFY2(layerStaysClosed(), "request");
    const Ended second = startAgain();
    QVERIFY2(second.ended, "the second start hangs");
    QCOMPARE(second.exitCode, 1);
    QVERIFY2(second.err.contains("the session is locked"), second.err.constData());
    QVERIFY2(layerStaysClosed(), "second start");

    QVERIFY(m_display->setLocked(false));
    // Ends with a request that succeeds, so the refusals above came from the lock and not from a
    // launcher that had stopped listening.
    QVERIFY(m_display->requestInputLayer());
    QVERIFY(!m_display->waitForScreenWindow(InputLayer).isEmpty());
}

// A restarted logind is followed: locked after its restart, or restarted
// while locked and then unlocked.
void TestEndToEnd::lockStateFollowsARestartedLogind()
{
    QVERIFY(m_display->start());
    QVERIFY(m_display->restartLogind(true));
    QVERIFY(m_display->shake());
    QVERIFY2(layerStaysClosed(), "restarted locked");
    QVERIFY(m_display->setLocked(false));
    QVERIFY(m_display->shake());
    const QString layer = m_display->waitForScreenWindow(InputLayer);
    QVERIFY2(!layer.isEmpty(), "unlocked after the restart, a shake does nothing");
    // The layer has to be closed before the next part, where any open layer would count as a
    // failure.
    QVERIFY(m_display->key(QStringLiteral("ctrl"), layer));
    QVERIFY(m_display->waitForNoWindow(InputLayer));

    QVERIFY(m_display->restartLogind(false));
    QVERIFY(m_display->setLocked(true));
    QVERIFY(m_display->shake());
    QVERIFY2(layerStaysClosed(), "locked after the restart");
}

// On a desktop without the phone's folder: the applications of the XDG data
// folders, and one installed while the launcher runs, in a subfolder of a
// data folder that did not exist when it started, is in the next chooser.
void TestEndToEnd::desktopFileAddedWhileRunningIsInNextChooser()
{
    if (QFileInfo::exists(QStringLiteral("/usr/share/applications/hildon")))
        QSKIP("this system has the phone's applications folder, which comes first");
    const QString dataHome = folder("desktop-data-home");
    const QString dataDirs = folder("desktop-data");
    QVERIFY(TestFiles::writeFile(dataDirs + QStringLiteral("/applications/t-tiller.desktop"),
                                 application("Tiller", "launched-tiller")));
    const QByteArray savedHome = qgetenv("XDG_DATA_HOME");
    const QByteArray savedDirs = qgetenv("XDG_DATA_DIRS");
    // The mirror the tap below is aimed with reads the same folders.
    qunsetenv("ZINTARO_APPLICATIONS_DIR");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(dataDirs));
    // This changes the environment of the test process itself, so it is put back however the test
    // ends; the mirrors of later tests read it.
    const auto restore = qScopeGuard([&] {
        qputenv("ZINTARO_APPLICATIONS_DIR", QFile::encodeName(folder("applications")));
        qputenv("XDG_DATA_HOME", savedHome);
        qputenv("XDG_DATA_DIRS", savedDirs);
    });
    // The launcher's environment is prepared separately, and the same three changes are made to it
    // so that the launcher and the mirror list the same entries.
    QProcessEnvironment environment = m_display->launcherEnvironment(m_display->seenSettings());
    environment.remove(QStringLiteral("ZINTARO_APPLICATIONS_DIR"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
    QVERIFY(m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment));
    const QString traceFile = TestFiles::traceFile(m_display->workFolder());
    // Every build counts the desktop files it found.
    const auto found = [&traceFile](int files) {
        // The trace is searched as a whole, so a count once seen stays found. The blank before the
        // number and the quote after it keep found(2) from matching 12 or 20.
        const QRegularExpression count(
                QStringLiteral("'paths\\.size\\(\\)'[^\\n]*: %1'").arg(files));
        return count.match(QString::fromUtf8(TestFiles::readFile(traceFile))).hasMatch();
    };
    // The first count has to be in before the new file is written; otherwise the launcher might
    // find both at start-up, and nothing would show that it noticed the addition.
    QTRY_VERIFY_WITH_TIMEOUT(found(1), LauncherDisplay::Deadline);

    QVERIFY(TestFiles::writeFile(dataHome + QStringLiteral("/applications/fleet/trawler.desktop"),
                                 application("Trawler", "launched-trawler")));
    // Waits until the catalogue has been built again, since a chooser opened sooner could still
    // list the old entries.
    QTRY_VERIFY_WITH_TIMEOUT(found(2), LauncherDisplay::Deadline);
    const QString chooser = openChooserWithT();
    QVERIFY(!chooser.isEmpty());
    QVERIFY(m_display->tapRow(chooser, 'T', QStringLiteral("Trawler")));
    QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(m_display->workFolder() + QStringLiteral("/launched-trawler")),
            LauncherDisplay::Deadline);
    QVERIFY(m_display->waitForNoLauncherWindow());
}

// Both this and the moc code need only the class declaration above, so the tests that follow can
// be defined after them. The moc include is required because the class with Q_OBJECT is declared
// in a source file.
ZINTARO_TEST_MAIN(TestEndToEnd)

#include "tst_endtoend.moc"

// One and the same stroke in most hands: the chooser lists I's entries,
// then L's, and the trace keeps the first.
void TestEndToEnd::loneUprightStrokeListsIThenL()
{
    QVERIFY(m_display->start());
    // Both points have x at 0.5, which makes a straight vertical line from 0.15 down to 0.85.
    const QString chooser = openChooserWith(
            { QPolygonF(QVector<QPointF> { QPointF(0.5, 0.15), QPointF(0.5, 0.85) }) });
    QVERIFY(!chooser.isEmpty());
    // Polled, with the log read anew on each try, because the chooser can be on screen before the
    // reading has reached the log.
    QTRY_COMPARE(lastReading(launcherLog()), qMakePair('I', 'L'));

    // Second after Inkwell: alone, L's rows would put Lighthouse first, and
    // every row Anchor.
    QVERIFY(m_display->tapRow(chooser, 'I', QStringLiteral("Lighthouse"), 'L'));
    QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(m_display->workFolder() + QStringLiteral("/launched-lighthouse")),
            LauncherDisplay::Deadline);
    QVERIFY(!QFile::exists(m_display->workFolder() + QStringLiteral("/launched-inkwell")));
}

// The tapped entry's letter is what the user meant by the ink: traced again,
// the same ink reads as that letter.
void TestEndToEnd::tapTeachesTheNextIdenticalTrace()
{
    // One stroke in the shape of a Z: across the top, diagonally down to the left, across the
    // bottom. It is kept in a variable because the second trace has to be exactly the same ink.
    const QVector<QPolygonF> zigzag = { QPolygonF(
            { QPointF(0.38, 0.2), QPointF(0.62, 0.2), QPointF(0.38, 0.8), QPointF(0.62, 0.8) }) };
    QVERIFY(m_display->start());
    const QString chooser = openChooserWith(zigzag);
    QVERIFY(!chooser.isEmpty());
    // A space means that no reading has been logged yet; the letters are taken only once there is
    // one.
    QTRY_VERIFY(lastReading(launcherLog()).first != ' ');
    const QPair<char, char> first = lastReading(launcherLog());
    QVERIFY2(first.first != 'L', "the ink reads as the letter it is to teach");
    // The rows depend on what the ink was read as, so the letters from the log are passed on
    // instead of fixed ones. Lighthouse begins with neither first letter the test allows, and
    // tapping it is what teaches L.
    QVERIFY(m_display->tapRow(chooser, first.first, QStringLiteral("Lighthouse"), first.second));
    QTRY_VERIFY_WITH_TIMEOUT(
            QFile::exists(m_display->workFolder() + QStringLiteral("/launched-lighthouse")),
            LauncherDisplay::Deadline);
    QVERIFY(m_display->waitForNoLauncherWindow());
    // The tap has to store exactly one example, and under the tapped entry's letter, not under the
    // one that was read.
    QCOMPARE(LetterExamples(LetterExamples::defaultFileName()).of('L').size(), 1);
    // Counted before the second trace, because the last reading in the log is still the first one
    // until a new one arrives.
    const int readings = launcherLog().count("Char:  '");

    QVERIFY(!openChooserWith(zigzag).isEmpty());

    // Only once the count has gone up by one does the last reading belong to the second trace, and
    // only then can its letter be compared.
    QTRY_COMPARE(launcherLog().count("Char:  '"), readings + 1);
    QCOMPARE(lastReading(launcherLog()).first, 'L');
}

void TestEndToEnd::paintsWithoutOpenGl_data()
{
    QTest::addColumn<QString>("userChoice");
    QTest::addColumn<bool>("openGlMapped");
    QTest::newRow("left to the launcher") << QString() << false;
    // Also shows that the check sees a GL stack where there is one.
    QTest::newRow("GLX named by the user") << QStringLiteral("xcb_glx") << true;
}

// Looks at the libraries mapped into the running launcher, so it sees those loaded on the way as
// well as those linked in.
void TestEndToEnd::paintsWithoutOpenGl()
{
    QFETCH(QString, userChoice);
    QFETCH(bool, openGlMapped);
    QProcessEnvironment environment = m_display->launcherEnvironment(m_display->seenSettings());
    // Set only when the row names a choice; otherwise the launcher is left to decide for itself.
    if (!userChoice.isEmpty())
        environment.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), userChoice);
    QVERIFY(m_display->startProgram(qEnvironmentVariable("ZINTARO_BINARY"), environment));
    // Goes through both layer and chooser first, so a library loaded only when a window paints is
    // mapped by the time the list is taken.
    QVERIFY(!openChooserWithT().isEmpty());
    const QStringList mapped = OpenGlStack::mappedLibraries(m_display->launcher().processId());
    if (openGlMapped)
        QVERIFY(!mapped.isEmpty());
    else
        QCOMPARE(mapped, QStringList());
}
