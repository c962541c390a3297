#include "launcherdisplay.h"
#include "cataloguefixtures.h"

#include "catalogue/catalogue.h"
#include "catalogue/qtselectapplicationdialog.h"
#include "input/qtocrinputdialog.h"
#include "platform/desktopshell.h"
#include "platform/evolutioncontactstore.h"
#include "platform/screencapture.h"
#include "strokes.h"
#include "logindstandinprocess.h"
#include "launchersettings.h"
#include "testfiles.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QListWidget>
#include <QThread>
#include <QWidget>

#include <algorithm>

using TestFiles::writeFile;

namespace {

// The launcher's name on the session bus: calls are addressed to it, and stop() waits until it is
// free again.
const QString LauncherService = QStringLiteral("org.zintaro.Zintaro");
// xdotool takes -1 as no limit on the depth of a search.
constexpr int AnyDepth = -1;
// Starts of the window manager before startWindowManager() gives up.
constexpr int WindowManagerAttempts = 3;
const QString TelephonyService = QStringLiteral("com.nokia.csd.Call");

// Asks the process to end, gives it five seconds and then kills it. Does nothing for a process
// that is not running, so it can be called twice.
void stopProcess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    if (!process.waitForFinished(5000))
        process.kill();
    // Collects a process that was just killed, so its QProcess can be started again; one that
    // ended in time returns from here at once.
    process.waitForFinished();
}

// Without a ~/.fluxbox of its own, fluxbox takes the session for its first
// and overwrites the configuration given with its defaults (toolbar, a
// wallpaper that fails to load and says so in a message box): every file it
// looks for is there, and no background of a style (fbsetbg) is set.
const char FluxboxInit[] = "session.configVersion: 13\n"
                           "session.screen0.workspaces: 1\n"
                           "session.screen0.rootCommand:\n"
                           "session.styleFile: %1/.fluxbox/style\n"
                           "session.styleOverlay: %1/.fluxbox/overlay\n"
                           "session.keyFile: %1/.fluxbox/keys\n"
                           "session.appsFile: %1/.fluxbox/apps\n"
                           "session.menuFile: %1/.fluxbox/menu\n";

// Shows nothing of its own: no toolbar, no slit, no frame.
const char QuietFluxboxInit[] = "session.screen0.toolbar.visible: false\n"
                                "session.screen0.slit.autoHide: true\n"
                                "session.screen0.defaultDeco: NONE\n";

// The toolbar along the bottom, as a desktop has it, but without a clock:
// the screen holds still.
const char FluxboxToolbarInit[] =
        "session.screen0.toolbar.visible: true\n"
        "session.screen0.toolbar.tools: prevworkspace, workspacename, nextworkspace, iconbar\n";

// Paths are relative to the window manager's home folder. An empty content still creates the file,
// which is what counts for most of these.
const QVector<QPair<QString, QByteArray>> FluxboxFiles = {
    { QStringLiteral(".fluxbox/style"), "background: none\n" },
    { QStringLiteral(".fluxbox/overlay"), "background: none\n" },
    { QStringLiteral(".fluxbox/keys"), QByteArray() },
    { QStringLiteral(".fluxbox/apps"), QByteArray() },
    { QStringLiteral(".fluxbox/menu"), QByteArray() },
    { QStringLiteral(".fluxbox/windowmenu"), QByteArray() }
};

// The taskbar without what changes by itself (clock, meters).
const char IceWmPreferences[] = "TaskBarShowClock=0\n"
                                "TaskBarShowCPUStatus=0\n"
                                "TaskBarShowMEMStatus=0\n"
                                "TaskBarShowNetStatus=0\n"
                                "TaskBarShowMailboxStatus=0\n"
                                "TaskBarShowAPMStatus=0\n";

// How a window manager starts: its command and the files it reads, under a
// home folder of its own ("%1" in both).
struct WindowManagerSetup
{
    // Looked up on the PATH, as no folder is given.
    QString program;
    QStringList arguments;
    // Pairs of a path under the home folder and its content; startWindowManager() writes them
    // before the first start.
    QVector<QPair<QString, QByteArray>> files;
};

WindowManagerSetup fluxbox(const QByteArray &init)
{
    // The init file is the common part followed by the variant's own lines. The shared list is
    // copied before the init file is added, so both variants start from the same six files.
    return { QStringLiteral("fluxbox"),
             { QStringLiteral("-rc"), QStringLiteral("%1/.fluxbox/init") },
             QVector<QPair<QString, QByteArray>>(FluxboxFiles)
                     << qMakePair(QStringLiteral(".fluxbox/init"), FluxboxInit + init) };
}

// Openbox, matchbox and xfwm4 read the system's configuration; xfwm4 reads
// it from its settings service on the session bus, and ends without it.
WindowManagerSetup setupOf(LauncherDisplay::WindowManager windowManager)
{
    using WindowManager = LauncherDisplay::WindowManager;
    // There is no default case, so a compiler that checks switches can point out a window manager
    // added to the enum but not here.
    switch (windowManager) {
    case WindowManager::QuietFluxbox:
        return fluxbox(QuietFluxboxInit);
    case WindowManager::Fluxbox:
        return fluxbox(FluxboxToolbarInit);
    case WindowManager::Openbox:
        return { QStringLiteral("openbox"), { QStringLiteral("--sm-disable") }, {} };
    case WindowManager::Matchbox:
        return { QStringLiteral("matchbox-window-manager"),
                 { QStringLiteral("-use_titlebar"), QStringLiteral("yes") },
                 {} };
    case WindowManager::Xfwm4:
        return { QStringLiteral("xfwm4"), { QStringLiteral("--compositor=off") }, {} };
    case WindowManager::IceWM:
        return { QStringLiteral("icewm"),
                 {},
                 { { QStringLiteral(".icewm/preferences"), IceWmPreferences } } };
    }
    // Reached only by a value that none of the cases names.
    return {};
}

// Drawn, not downloaded, and the same at every run.
const QStringList WallpaperArguments = { QStringLiteral("-size"),
                                         QStringLiteral("800x480"),
                                         QStringLiteral("-define"),
                                         QStringLiteral("gradient:angle=135"),
                                         QStringLiteral("gradient:#0f3b57-#1d7a74"),
                                         QStringLiteral("-fill"),
                                         QStringLiteral("rgba(255,255,255,0.07)"),
                                         QStringLiteral("-draw"),
                                         QStringLiteral("circle 640,120 640,330"),
                                         QStringLiteral("-draw"),
                                         QStringLiteral("circle 150,420 150,560"),
                                         QStringLiteral("-draw"),
                                         QStringLiteral("circle 420,260 420,300"),
                                         QStringLiteral("-fill"),
                                         QStringLiteral("rgba(255,255,255,0.35)"),
                                         QStringLiteral("-font"),
                                         QStringLiteral("DejaVu-Sans"),
                                         QStringLiteral("-pointsize"),
                                         QStringLiteral("18"),
                                         QStringLiteral("-gravity"),
                                         QStringLiteral("southeast"),
                                         QStringLiteral("-annotate"),
                                         QStringLiteral("+16+12"),
                                         QStringLiteral("Zintaro demonstration"),
                                         QStringLiteral("-depth"),
                                         QStringLiteral("8") };

// A window id as xdotool gives it, from the start of a line or field of
// xwininfo ("0x400006 (has no name)"); empty where there is none.
QString idOf(const QByteArray &text)
{
    // Other lines, such as headings and blank ones, do not start like this and give an empty id;
    // windowsOver() relies on that to skip them.
    if (!text.startsWith("0x"))
        return QString();
    bool ok = false;
    // Base 0 takes the "0x" prefix into account. The result is written in decimal, as xdotool
    // prints ids, so ids from both tools can be compared as text: "0x400006 (has no name)" becomes
    // "4194310".
    const uint id = text.left(text.indexOf(' ')).toUInt(&ok, 0);
    return ok ? QString::number(id) : QString();
}

// Where xwininfo puts a window on screen: its inside, without the border.
QRect areaOf(const QHash<QByteArray, QByteArray> &info)
{
    // A field that is not there reads as 0, so a window that has gone gives an empty rectangle at
    // 0,0, which never equals the screen.
    return QRect(info.value("Absolute upper-left X").toInt(),
                 info.value("Absolute upper-left Y").toInt(), info.value("Width").toInt(),
                 info.value("Height").toInt());
}

// Where the layer shows nothing of its own: its margins around the canvas
// and the captions.
QVector<QPoint> marginsOf(const QRect &layer)
{
    // Points four pixels inside the edges, every 37 pixels down both sides and every 53 along top
    // and bottom. For an 800x480 layer at 0,0 that is 13 heights and 15 columns, two points for
    // each: 56 in all.
    QVector<QPoint> points;
    for (int y = layer.top() + 4; y < layer.bottom() - 4; y += 37)
        points << QPoint(layer.left() + 4, y) << QPoint(layer.right() - 4, y);
    for (int x = layer.left() + 4; x < layer.right() - 4; x += 53)
        points << QPoint(x, layer.top() + 4) << QPoint(x, layer.bottom() - 4);
    return points;
}

// Strokes are given in fractions of the canvas, so they fit whatever its size. On a canvas at
// 100,50 of 400x300, the point 0.5,0.25 lands at 300,125. Fractions of a pixel are cut off.
QVector<QPolygon> onCanvas(const QRect &canvas, const QVector<QPolygonF> &strokes)
{
    QVector<QPolygon> placed;
    for (const QPolygonF &stroke : strokes) {
        QPolygon points;
        for (const QPointF &point : stroke)
            points << QPoint(canvas.left() + int(canvas.width() * point.x()),
                             canvas.top() + int(canvas.height() * point.y()));
        placed << points;
    }
    return placed;
}

} // namespace

QImage LauncherDisplay::screenPattern()
{
    // A picture in which a shift shows: red grows to the right, green downwards, and blue climbs
    // by 4 a pixel along both axes and starts again every 64. On 800x480 the pixel 400,240 is
    // 127,127,0. Moved sideways by four pixels, blue alone differs by at least 16, more than
    // mismatchOnMargins() tolerates.
    QImage pattern(screen().size(), QImage::Format_RGB32);
    for (int y = 0; y < screen().height(); ++y)
        for (int x = 0; x < screen().width(); ++x)
            pattern.setPixel(x, y,
                             qRgb(x * 255 / screen().width(), y * 255 / screen().height(),
                                  (x + y) % 64 * 4));
    return pattern;
}

// Compares the two pictures at the layer's margins and describes the first point that differs,
// with both colours in hexadecimal and alpha in front; empty when they agree. The layer has to lie
// within both pictures.
QString LauncherDisplay::mismatchOnMargins(const QImage &shot, const QImage &expected,
                                           const QRect &layer)
{
    for (const QPoint &point : marginsOf(layer)) {
        const QRgb seen = shot.pixel(point);
        const QRgb wanted = expected.pixel(point);
        // The differences of the three channels are added up, and up to 12 is let through: 4 off
        // in each channel still passes, 5 in each does not.
        if (qAbs(qRed(seen) - qRed(wanted)) + qAbs(qGreen(seen) - qGreen(wanted))
                    + qAbs(qBlue(seen) - qBlue(wanted))
            > 12)
            return QStringLiteral("(%1, %2) shows %3 instead of %4")
                    .arg(point.x())
                    .arg(point.y())
                    .arg(seen, 0, 16)
                    .arg(wanted, 0, 16);
    }
    return QString();
}

// The condition is tried before the clock is looked at, so it is checked at least once even with a
// deadline of 0, and once more after the last pause. The deadline is in milliseconds and is not
// enforced while the condition itself runs: a slow tool call can overrun it.
bool LauncherDisplay::pollUntil(const std::function<bool()> &done, int deadline)
{
    QDeadlineTimer timer(deadline);
    while (!done()) {
        if (timer.hasExpired())
            return false;
        // Without this the signals and process changes that conditions wait for would not be
        // delivered during the wait. The pause after it keeps the loop from taking a whole
        // processor.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return true;
}

// Brings the surroundings up in the order they depend on each other. It does not start the
// launcher, and reports a failure only through m_ready.
LauncherDisplay::LauncherDisplay(const QString &folder, const QString &applications,
                                 const QString &contacts, WindowManager windowManager)
    : m_folder(folder), m_applications(applications), m_contacts(contacts)
{
    // The launcher is started in this folder, so it has to exist before startProgram().
    QDir().mkpath(workFolder());
    // Without both buses there is nothing to connect to; m_ready is not set to true on this path.
    if (!m_session_bus.isRunning() || !m_system_bus.isRunning())
        return;
    // The connection names are fixed, so two displays alive at once in a process would share these
    // connections. One has to be destroyed before the next is made.
    m_session = QDBusConnection::connectToBus(QString::fromLatin1(m_session_bus.address()),
                                              QStringLiteral("launcher-display-session"));
    m_system = QDBusConnection::connectToBus(QString::fromLatin1(m_system_bus.address()),
                                             QStringLiteral("launcher-display-system"));
    // With an empty service name the signal is accepted from any sender on the private bus.
    m_session.connect(QString(), QStringLiteral("/"), QStringLiteral("com.nokia.hildon_desktop"),
                      QStringLiteral("exit_app_view"), this, SLOT(recordExitAppView()));
    // The chain stops at the first failure. The sensor file starts with a phone at rest, so that
    // the launcher has a reading from the beginning, and the window manager comes after the
    // display because it connects to it.
    m_ready = m_session.isConnected() && m_system.isConnected()
            && writeFile(sensorFile(), "0 0 0\n") && m_display.start(screen().size(), Deadline)
            && startWindowManager(windowManager) && startTelephony();
}

// The order counts: the contact store uses the session connection, and stop() asks that connection
// whether the launcher's name is gone. Both come before the disconnecting.
LauncherDisplay::~LauncherDisplay()
{
    m_contact_store.reset();
    stop();
    stopProcess(m_telephony);
    stopProcess(m_window_manager);
    // The next display of the process connects to buses of its own.
    QDBusConnection::disconnectFromBus(m_session.name());
    QDBusConnection::disconnectFromBus(m_system.name());
}

// Starts from this process's environment and points the launcher at the private display, buses,
// data and sensor file. Callers can change the result before they hand it to startProgram().
QProcessEnvironment LauncherDisplay::launcherEnvironment(const QString &settings) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The process that drives the test may run Qt offscreen; the launcher must not inherit that,
    // or no window would appear on the virtual display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QString::fromLatin1(m_session_bus.address()));
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QString::fromLatin1(m_system_bus.address()));
    environment.insert(QStringLiteral("ZINTARO_APPLICATIONS_DIR"), m_applications);
    environment.insert(QStringLiteral("ZINTARO_CONTACTS_DIR"), m_contacts);
    // The file writeReading() writes, so a reading written there reaches the launcher as a
    // movement of the phone.
    environment.insert(QStringLiteral("ZINTARO_ACCELEROMETER_FILE"), sensorFile());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), settings);
    const QString runtime = m_folder + QStringLiteral("/runtime");
    QDir().mkpath(runtime);
    // Only the owner may enter a runtime folder, as the desktop's rules for it ask.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    return environment;
}

bool LauncherDisplay::start(const QString &settings, bool locked)
{
    // The program to test comes from the environment. Without a settings folder from the caller,
    // one is used in which the introduction counts as seen, so that it does not appear over the
    // window under test.
    return startProgram(qEnvironmentVariable("ZINTARO_BINARY"),
                        launcherEnvironment(settings.isEmpty() ? seenSettings() : settings),
                        locked);
}

QString LauncherDisplay::seenSettings() const
{
    const QString folder = m_folder + QStringLiteral("/settings");
    // Empty when the settings could not be written.
    return LauncherSettings::writeIntroductionSeen(folder) ? folder : QString();
}

// logind knows a session by the process id of its member, so the program is
// started through a shell that waits for the stand-in before it becomes the
// program under the same id.
bool LauncherDisplay::startProgram(const QString &program, const QProcessEnvironment &environment,
                                   bool locked)
{
    // A launcher from an earlier start is ended first, so that its bus name is free and its
    // answers are not taken for those of the new one.
    stop();
    m_launcher.setProcessEnvironment(environment);
    m_launcher.setWorkingDirectory(workFolder());
    m_launcher.setProcessChannelMode(QProcess::MergedChannels);
    // Appended to, so the output of earlier starts in the same session is kept.
    m_launcher.setStandardOutputFile(m_folder + QStringLiteral("/launcher.log"), QIODevice::Append);
    // The first argument after the script is its $0, so the program's path needs no quoting of its
    // own and may contain spaces. exec replaces the shell and keeps the process id. If the input
    // closes without a line, read fails and the program is never run.
    m_launcher.start(
            QStringLiteral("sh"),
            { QStringLiteral("-c"), QStringLiteral("read -r go && exec \"$0\""), program });
    if (!m_launcher.waitForStarted(Deadline))
        return false;
    // Made only now because it needs the process id, which exists once the shell runs. When a step
    // here fails, the shell is still waiting for its line; the next stop() ends it.
    m_logind = std::make_unique<LogindStandInProcess>(m_system_bus.address(), locked,
                                                      m_launcher.processId());
    if (!m_logind->isReady())
        return false;
    m_launcher.write("go\n");
    m_launcher.closeWriteChannel();
    // A started process is not yet a usable launcher, so the wait goes on until its object
    // replies.
    return pollUntil([this] { return isAnswering(); }, Deadline);
}

// The program takes its bus name first thing, and answers on its object only
// once every layer is built and its event loop runs.
bool LauncherDisplay::isAnswering() const
{
    // Introspect is answered by Qt for a registered object, so the probe sets off nothing in the
    // launcher. The call blocks until there is a reply or an error.
    const QDBusMessage reply = m_session.call(QDBusMessage::createMethodCall(
            LauncherService, QStringLiteral("/Zintaro"),
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
    // As long as nobody owns the name or the object is not there, the reply is an error, and the
    // polling goes on.
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool LauncherDisplay::stop()
{
    stopProcess(m_launcher);
    m_logind.reset();
    // The bus may notice the end a little after the process has gone. Waiting for the name makes
    // sure a new start is not answered by the old owner. With nothing running this is true at
    // once.
    return pollUntil(
            [this] { return !m_session.interface()->isServiceRegistered(LauncherService); },
            Deadline);
}

bool LauncherDisplay::setLocked(bool locked)
{
    return m_logind && m_logind->setLockedHint(locked);
}

bool LauncherDisplay::restartLogind(bool locked)
{
    m_logind.reset();
    m_logind = std::make_unique<LogindStandInProcess>(m_system_bus.address(), locked,
                                                      m_launcher.processId());
    return m_logind->isReady() && m_logind->waitForLookup();
}

// Each reading is held until the program has taken it.
bool LauncherDisplay::writeReading(const QByteArray &reading)
{
    // Written one after another without this wait, a later reading could replace an earlier one
    // that the program had not seen.
    return TestFiles::writeAndAwaitRead(sensorFile(), reading + '\n', Deadline);
}

// The phone comes to rest after the shake: left swung to one side, its next
// accepted reading after the input layer would count as a swing back.
bool LauncherDisplay::shake()
{
    // A swing to one side, one to the other, then rest. If a reading is not taken in time the rest
    // are not written, and the sensor keeps the last value.
    for (const QByteArray &reading :
         { QByteArray("-1400 0 0"), QByteArray("1400 0 0"), QByteArray("0 0 0") }) {
        if (!writeReading(reading))
            return false;
    }
    return true;
}

// Opens the input layer over D-Bus, without the sensor. A true result says that the launcher
// answered the call, not that the window is visible; waitForWindow() tells that.
bool LauncherDisplay::requestInputLayer()
{
    const QDBusMessage reply = m_session.call(QDBusMessage::createMethodCall(
            LauncherService, QStringLiteral("/Zintaro"), QStringLiteral("org.zintaro.Zintaro"),
            QStringLiteral("ShowInputLayer")));
    return reply.type() == QDBusMessage::ReplyMessage;
}

void LauncherDisplay::recordExitAppView()
{
    // Counts the signal that the constructor subscribed to. It arrives only while events are
    // processed, for instance during a pollUntil().
    ++m_exit_app_view_count;
}

// Runs one tool against the virtual display and waits for it. The output pointer may be null when
// only success matters; after a failure the output is emptied, so partial text is never parsed.
bool LauncherDisplay::runX(const QString &program, const QStringList &arguments,
                           QByteArray *output) const
{
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    tool.setProcessEnvironment(environment);
    tool.start(program, arguments);
    // waitForFinished() is also false for a tool that could not be started or ran past the
    // deadline. One still running is ended when the QProcess goes out of scope.
    const bool succeeded = tool.waitForFinished(Deadline)
            && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
    if (output)
        *output = succeeded ? tool.readAllStandardOutput() : QByteArray();
    return succeeded;
}

// For callers that want the text: a failed run and one that printed nothing look alike. For
// xdotool's searches both then read as no window found.
QByteArray LauncherDisplay::xtool(const QString &program, const QStringList &arguments) const
{
    QByteArray output;
    runX(program, arguments, &output);
    return output;
}

QStringList LauncherDisplay::visibleWindows(const QString &title) const
{
    // The title is a regular expression that may match anywhere in a window's name, so a short one
    // can find more windows than meant. The ids come one to a line, in decimal.
    const QString output =
            QString::fromLatin1(xtool(QStringLiteral("xdotool"),
                                      { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                        QStringLiteral("--name"), title }));
    return output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Gives the id of the first match, or an empty string at the deadline. Callers store the id and
// pass it to the methods that act on a window.
QString LauncherDisplay::waitForWindow(const QString &title, int deadline) const
{
    QString found;
    pollUntil(
            [&] {
                const QStringList windows = visibleWindows(title);
                // Set anew at every try, so a window that has gone again is not returned.
                found = windows.isEmpty() ? QString() : windows.first();
                return !found.isEmpty();
            },
            deadline);
    return found;
}

// Like waitForWindow(), but the window also has to cover the screen exactly, since a window
// manager may place it first and size it later.
QString LauncherDisplay::waitForScreenWindow(const QString &title, int deadline) const
{
    QString found;
    pollUntil(
            [&] {
                const QStringList windows = visibleWindows(title);
                // Only the first match is measured. A window that closes between the search and
                // the measurement has an empty rectangle and so counts as not found.
                found = windows.isEmpty() || geometry(windows.first()) != screen()
                        ? QString()
                        : windows.first();
                return !found.isEmpty();
            },
            deadline);
    return found;
}

// Windows at the given depth below the root (0: the root itself) that are
// mapped, named or not.
QStringList LauncherDisplay::viewableWindows(int depth) const
{
    // The depth is a maximum, not an exact level: with 1 the root is listed too, along with its
    // direct children.
    return QString::fromLatin1(xtool(QStringLiteral("xdotool"),
                                     { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                       QStringLiteral("--maxdepth"), QString::number(depth),
                                       QStringLiteral("--name"), QString() }))
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The window manager puts each client in a frame of its own below the root:
// a frame on screen that holds no window of ours is not ours.
QStringList LauncherDisplay::unexpectedWindows(const QStringList &applicationTitles) const
{
    // Works in two passes: first the rectangles of the launcher's windows and of the allowed
    // applications are collected at any depth, then the root's children are checked against them.
    // What remains is described for the error message.
    const QString launcher = QString::number(m_launcher.processId());
    QVector<QRect> ours;
    for (const QString &window : viewableWindows(AnyDepth)) {
        const QString pid = QString::fromLatin1(
                xtool(QStringLiteral("xdotool"), { QStringLiteral("getwindowpid"), window })
                        .trimmed());
        // The launcher's windows are known by process id, whatever their title. An application's
        // title has to match in full here, unlike the patterns of the waiting methods.
        if (pid == launcher || applicationTitles.contains(windowName(window)))
            ours << geometry(window);
    }
    // Needed because the search at depth 1 returns the root as well, which is no frame.
    const QStringList root = viewableWindows(0);
    QStringList unexpected;
    for (const QString &frame : viewableWindows(1)) {
        const QRect area = geometry(frame);
        // Decided by position: a frame is ours when its rectangle contains that of one of our
        // windows. Equal rectangles count, as with a window manager that draws no decoration: 0,0
        // 800x480 contains 0,0 800x480.
        const bool holdsOurs = std::any_of(ours.cbegin(), ours.cend(),
                                           [&](const QRect &r) { return area.contains(r); });
        if (root.contains(frame) || holdsOurs)
            continue;
        unexpected << describe(frame, area);
    }
    return unexpected;
}

QStringList LauncherDisplay::windowStates(const QString &window) const
{
    // xprop prints the states behind an equals sign, separated by commas: "_NET_WM_STATE(ATOM) =
    // _NET_WM_STATE_ABOVE, _NET_WM_STATE_FULLSCREEN" gives two entries.
    const QByteArray line =
            xtool(QStringLiteral("xprop"),
                  { QStringLiteral("-id"), window, QStringLiteral("_NET_WM_STATE") });
    const int equals = line.indexOf('=');
    // A window without the property gets a line with no equals sign, which means no states, not an
    // error.
    if (equals < 0)
        return QStringList();
    return QString::fromLatin1(line.mid(equals + 1).trimmed())
            .split(QStringLiteral(", "), Qt::SkipEmptyParts);
}

// Gives for example: window 4194310 "Tide Tables" at 0,0 size 800x480. The area is passed in
// because callers have measured it already.
QString LauncherDisplay::describe(const QString &window, const QRect &area) const
{
    return QStringLiteral("window %1 \"%2\" at %3,%4 size %5x%6")
            .arg(window, windowName(window))
            .arg(area.x())
            .arg(area.y())
            .arg(area.width())
            .arg(area.height());
}

QString LauncherDisplay::windowName(const QString &window) const
{
    // The line end printed by xdotool is cut off, or the comparison with an application's title
    // would fail.
    return QString::fromUtf8(
            xtool(QStringLiteral("xdotool"), { QStringLiteral("getwindowname"), window })
                    .trimmed());
}

bool LauncherDisplay::waitForNoWindow(const QString &title, int deadline) const
{
    // True at the first try when the window has not appeared yet, so wait for it to open before
    // waiting for it to close.
    return pollUntil([&] { return visibleWindows(title).isEmpty(); }, deadline);
}

bool LauncherDisplay::waitForNoLauncherWindow(int deadline) const
{
    // By process id, so it covers the input layer, the chooser and whatever else the launcher
    // shows, without knowing the titles.
    const QString pid = QString::number(m_launcher.processId());
    return pollUntil(
            [&] {
                return xtool(QStringLiteral("xdotool"),
                             { QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                               QStringLiteral("--pid"), pid })
                        .trimmed()
                        .isEmpty();
            },
            deadline);
}

QRect LauncherDisplay::geometry(const QString &window) const
{
    // Asks the X server each time; the result is not kept, since the window manager can move or
    // resize a window at any moment.
    return areaOf(windowInfo(window));
}

QHash<QByteArray, QByteArray> LauncherDisplay::windowInfo(const QString &window,
                                                          const QStringList &options) const
{
    QHash<QByteArray, QByteArray> fields;
    // The id goes last, after the caller's extra options, which frameOf() uses to ask for the
    // parent.
    const QByteArray output = xtool(QStringLiteral("xwininfo"),
                                    QStringList(options) << QStringLiteral("-stats")
                                                         << QStringLiteral("-id") << window);
    for (const QByteArray &line : output.split('\n')) {
        // Split at the first colon, so a value may contain more of them: "  Width: 800" becomes
        // the field "Width" with the value "800". Lines without a colon are dropped.
        const int colon = line.indexOf(':');
        if (colon > 0)
            fields.insert(line.left(colon).trimmed(), line.mid(colon + 1).trimmed());
    }
    return fields;
}

// Climbs from a window to the one directly below the root. With a window manager that frames its
// clients that is the frame, otherwise the window itself.
QString LauncherDisplay::frameOf(const QString &window) const
{
    QString current = window;
    for (;;) {
        const QHash<QByteArray, QByteArray> info =
                windowInfo(current, { QStringLiteral("-children") });
        // Both ids go through idOf(), because the text that follows an id differs from line to
        // line. A window that has gone reports no parent, which ends the climb as well.
        const QString parent = idOf(info.value("Parent window id"));
        if (parent.isEmpty() || parent == idOf(info.value("Root window id")))
            return current;
        current = parent;
    }
}

// Lists what could hide the window. The root's children are walked from the top down to the
// window's frame, because stacking is decided between those, not between the clients inside them.
// An empty list means that nothing lies over it.
QStringList LauncherDisplay::windowsOver(const QString &window) const
{
    const QString frame = frameOf(window);
    QStringList over;
    // xwininfo lists them top-most first.
    const QByteArray children = xtool(QStringLiteral("xwininfo"),
                                      { QStringLiteral("-root"), QStringLiteral("-children") });
    for (const QByteArray &line : children.split('\n')) {
        const QString child = idOf(line.trimmed());
        if (child.isEmpty())
            continue;
        // Whatever follows lies below the window and does not matter.
        if (child == frame)
            return over;
        const QHash<QByteArray, QByteArray> info = windowInfo(child);
        const QRect area = areaOf(info);
        // Unmapped windows, those that only take input and those outside the screen hide nothing,
        // so they are left out.
        if (info.value("Map State") == "IsViewable" && info.value("Class") == "InputOutput"
            && area.intersects(screen()))
            over << describe(child, area);
    }
    // The frame was not among the root's children. The result is a list with a message, not an
    // empty one, so that a caller who expects nothing on top does not take this for success.
    return { QStringLiteral("window %1 is not on screen").arg(window) };
}

// Finds where a widget of the launcher is on screen without access to its process. The mirror is a
// dialog of the same class: given the real window's size, it lays its children out alike. A child
// at 20,60 in the mirror of a window at 100,50 is on screen at 120,110.
QRect LauncherDisplay::rectOf(QWidget *mirror, const QString &child, const QString &window) const
{
    const QRect frame = geometry(window);
    mirror->resize(frame.size());
    // The layout is applied when the dialog is shown and its events are handled; before that the
    // child could still have its initial size.
    mirror->show();
    QCoreApplication::processEvents();
    const auto *widget = mirror->findChild<QWidget *>(child);
    // No widget of that name: an empty rectangle.
    if (!widget)
        return QRect();
    // mapTo() is used because the child may sit inside other widgets, where its own position is
    // relative to its parent.
    return QRect(widget->mapTo(mirror, QPoint(0, 0)) + frame.topLeft(), widget->size());
}

QPoint LauncherDisplay::positionOf(QWidget *mirror, const QString &child,
                                   const QString &window) const
{
    // The middle of the widget, the point furthest from its edges and so the least affected by
    // small differences in layout.
    return rectOf(mirror, child, window).center();
}

// Where a row of the chooser is on screen. The mirror has to be filtered by the same letters as
// the real chooser beforehand, or its rows would stand at other heights.
QPoint LauncherDisplay::rowPosition(QWidget *chooserMirror, const QString &rowText,
                                    const QString &window) const
{
    const QRect frame = geometry(window);
    // Called for what it does to the mirror, sizing it and laying it out; the rectangle itself is
    // not needed.
    rectOf(chooserMirror, QStringLiteral("listWidget"), window);
    auto *list = chooserMirror->findChild<QListWidget *>(QStringLiteral("listWidget"));
    const QList<QListWidgetItem *> rows =
            list ? list->findItems(rowText, Qt::MatchExactly) : QList<QListWidgetItem *>();
    // A null point tells tapRow() that the row is not there, so it can try again or give up.
    if (rows.isEmpty())
        return QPoint();
    // The view puts its layout off until later, so after a filter the row's rectangle could still
    // be the old one without this.
    list->doItemsLayout();
    const QRect row = list->visualItemRect(rows.first());
    // Row rectangles are relative to the list's viewport, not to the list or the dialog, so the
    // mapping starts at the viewport.
    return list->viewport()->mapTo(chooserMirror, row.center()) + frame.topLeft();
}

// The program answers a click or a key by showing and hiding its windows:
// nothing that looks a window up (getmouselocation, say) may follow in the
// same run of xdotool, or it can end on an X error for a window gone by
// then. The caller checks the effect.
bool LauncherDisplay::click(const QPoint &position) const
{
    // Moving and pressing go into one run, so nothing comes between them. Success means the tool
    // ran, not that anything was hit.
    return runX(QStringLiteral("xdotool"),
                { QStringLiteral("mousemove"), QString::number(position.x()),
                  QString::number(position.y()), QStringLiteral("click"), QStringLiteral("1") });
}

// Sending the key itself looks up the focused window, which the key may
// have hidden already: only the focus is checked.
bool LauncherDisplay::key(const QString &name, const QString &window) const
{
    // With --sync the tool returns only once the window has the focus, so the key that follows
    // does not go to another window.
    if (!runX(QStringLiteral("xdotool"),
              { QStringLiteral("windowfocus"), QStringLiteral("--sync"), window }))
        return false;
    // The result is deliberately dropped, as the tool may fail although the key had its effect.
    runX(QStringLiteral("xdotool"), { QStringLiteral("key"), name });
    return true;
}

bool LauncherDisplay::sendKey(const QString &name, const QString &window) const
{
    // With --window the key is sent as an event to that window, whatever has the focus, and
    // programs can tell it from real typing. key() takes the way a keyboard does.
    return runX(QStringLiteral("xdotool"),
                { QStringLiteral("key"), QStringLiteral("--window"), window, name });
}

bool LauncherDisplay::minimize(const QString &window) const
{
    // Asks the window manager to iconify the window, so the outcome depends on which one is
    // running.
    return runX(QStringLiteral("xdotool"),
                { QStringLiteral("windowminimize"), QStringLiteral("--sync"), window });
}

bool LauncherDisplay::unmap(const QString &window) const
{
    // Takes the window off the screen directly through the X server, unlike minimize(), which asks
    // the window manager.
    return runX(QStringLiteral("xdotool"),
                { QStringLiteral("windowunmap"), QStringLiteral("--sync"), window });
}

bool LauncherDisplay::activate(const QString &window) const
{
    // A request to the window manager to raise and focus the window; it needs one that supports
    // this.
    return runX(QStringLiteral("xdotool"),
                { QStringLiteral("windowactivate"), QStringLiteral("--sync"), window });
}

// As a finger would: press, small steps with the button held, release.
bool LauncherDisplay::trace(const QVector<QPolygon> &strokes) const
{
    // The strokes are collected into a single command line, so starting a process does not
    // interrupt the movement. The whole drawing has to fit into the deadline of runX(): at a
    // hundredth of a second a point, 100 points take at least one second.
    QStringList arguments;
    const auto moveTo = [&arguments](const QPoint &point) {
        arguments << QStringLiteral("mousemove") << QString::number(point.x())
                  << QString::number(point.y()) << QStringLiteral("sleep")
                  << QStringLiteral("0.01");
    };
    for (const QPolygon &stroke : strokes) {
        // Strokes must not be empty, since the first point is taken without a check.
        const Strokes::Polyline points = Strokes::stepped(stroke, 6);
        // The pointer goes to the start before the button is pressed; otherwise a line would be
        // drawn from where it was.
        moveTo(points.first());
        arguments << QStringLiteral("mousedown") << QStringLiteral("1");
        for (int i = 1; i < points.size(); ++i)
            moveTo(points.at(i));
        // Releasing ends the stroke, so the way to the next one leaves no mark.
        arguments << QStringLiteral("mouseup") << QStringLiteral("1");
    }
    return runX(QStringLiteral("xdotool"), arguments);
}

bool LauncherDisplay::traceLetterT(const QString &inputLayer) const
{
    // The bar first, then the stem from its middle down. On a canvas of 500x400 at 0,0 the bar
    // runs from 180,60 to 320,60 and the stem from 250,60 to 250,340.
    return traceOnCanvas(
            inputLayer,
            { QPolygonF(QVector<QPointF> { QPointF(0.36, 0.15), QPointF(0.64, 0.15) }),
              QPolygonF(QVector<QPointF> { QPointF(0.50, 0.15), QPointF(0.50, 0.85) }) });
}

bool LauncherDisplay::traceOnCanvas(const QString &inputLayer,
                                    const QVector<QPolygonF> &strokes) const
{
    // The dialog is given both objects by reference, so they are declared before it and destroyed
    // after it. This mirror only tells where the canvas is; the strokes go to the real window.
    ScreenCapture capture;
    DesktopShell shell;
    QtOcrInputDialog mirror(capture, shell);
    return trace(onCanvas(rectOf(&mirror, QStringLiteral("ocr_widget"), inputLayer), strokes));
}

bool LauncherDisplay::pressDone(const QString &inputLayer) const
{
    ScreenCapture capture;
    DesktopShell shell;
    QtOcrInputDialog mirror(capture, shell);
    // Only clicks. Whether the chooser opens is for the caller to wait for.
    return click(positionOf(&mirror, QStringLiteral("button_done"), inputLayer));
}

// The store's contacts come after the catalogue's first build.
bool LauncherDisplay::tapRow(const QString &chooser, char letter, const QString &rowText,
                             char second) const
{
    // Without followContactStore() the pointer is null and the mirror lists just what the
    // catalogue finds by itself.
    Catalogue catalogue(m_contact_store.get());
    if (!CatalogueFixtures::firstBuilt(catalogue))
        return false;
    QtSelectApplicationDialog mirror(catalogue);
    QPoint row;
    // The polling is for the contact store alone: without one the condition holds after the first
    // try, as a further look would find the same rows. Its own result is not used, since the row
    // says whether it was found.
    pollUntil(
            [&] {
                // Filtered again at each try, because contacts that have arrived since change
                // which rows are shown and where they stand.
                mirror.filter_by_letter(letter, second);
                row = rowPosition(&mirror, rowText, chooser);
                return !row.isNull() || !m_contact_store;
            },
            Deadline);
    // A row that was not found is never clicked, as its null point would be the corner of the
    // screen.
    return !row.isNull() && click(row);
}

void LauncherDisplay::followContactStore()
{
    // From now on tapRow() counts on contacts from the session bus too. The store works on
    // m_session, so the destructor lets go of it before closing that connection.
    m_contact_store = std::make_unique<EvolutionContactStore>(m_session);
}

bool LauncherDisplay::screenshot(const QString &path) const
{
    // The tool's own result is not looked at; the picture on disk decides.
    xtool(QStringLiteral("import"), { QStringLiteral("-window"), QStringLiteral("root"), path });
    return QFile::exists(path);
}

// Writes the configuration, starts the window manager and waits until it manages the display.
// Windows opened before that could be left without a frame or a proper size.
bool LauncherDisplay::startWindowManager(WindowManager windowManager)
{
    const QString home = m_folder + QStringLiteral("/window-manager");
    const WindowManagerSetup setup = setupOf(windowManager);
    // "%1" in a content stands for the home folder: with /tmp/s/window-manager as home, the style
    // line ends in /tmp/s/window-manager/.fluxbox/style.
    for (const auto &[file, content] : setup.files)
        if (!writeFile(home + QLatin1Char('/') + file,
                       QByteArray(content).replace("%1", home.toLocal8Bit())))
            return false;
    QStringList arguments;
    for (const QString &argument : setup.arguments)
        arguments << QString(argument).replace(QStringLiteral("%1"), home);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), m_display.name());
    // With a home of its own it reads the files written above and not the user's configuration.
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    // Where the system keeps the themes (openbox ends without one).
    environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                       QStringLiteral("/usr/local/share:/usr/share"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QString::fromLatin1(m_session_bus.address()));
    // No accessibility bus of its own next to the private one.
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    m_window_manager.setProcessEnvironment(environment);
    m_window_manager.setProcessChannelMode(QProcess::MergedChannels);
    m_window_manager.setStandardOutputFile(QProcess::nullDevice());
    // On a busy machine it sometimes cannot connect to a display that
    // another client just reached ("Couldn't connect to XServer"), and ends.
    for (int attempt = 0; attempt < WindowManagerAttempts; ++attempt) {
        m_window_manager.start(setup.program, arguments);
        // The program could not be started at all, for instance because it is not installed;
        // another attempt would not change that.
        if (!m_window_manager.waitForStarted(Deadline))
            return false;
        // The wait ends on either of two events: the process has ended, or the root window carries
        // the property by which a window manager announces itself. Noticing the end early saves
        // the rest of the deadline.
        const bool managing = pollUntil(
                [this] {
                    return m_window_manager.state() == QProcess::NotRunning
                            || xtool(QStringLiteral("xprop"),
                                     { QStringLiteral("-root"),
                                       QStringLiteral("_NET_SUPPORTING_WM_CHECK") })
                                       .contains("window id");
                },
                Deadline);
        // The wait is also over when the process has ended, so only one that is still running
        // counts as managing the display.
        if (managing && m_window_manager.state() == QProcess::Running)
            return true;
        // Clears away one that hangs, so that the next attempt can use the same QProcess.
        stopProcess(m_window_manager);
    }
    return false;
}

// display sets the root window's background and ends; its exit status
// says nothing of that, the screen does.
bool LauncherDisplay::setWallpaper() const
{
    const QString wallpaper = m_folder + QStringLiteral("/wallpaper.png");
    // Drawn with ImageMagick; a nonzero result also covers a tool that is not installed.
    if (QProcess::execute(QStringLiteral("convert"), QStringList(WallpaperArguments) << wallpaper)
        != 0)
        return false;
    xtool(QStringLiteral("display"),
          { QStringLiteral("-window"), QStringLiteral("root"), wallpaper });
    const QString shot = m_folder + QStringLiteral("/wallpaper-check.png");
    // One pixel is enough to tell whether the picture has arrived. It is compared exactly, so the
    // virtual display has to show the colour unchanged.
    const QRgb corner = QImage(wallpaper).pixel(0, 0);
    const bool shown = pollUntil(
            [&] { return screenshot(shot) && QImage(shot).pixel(0, 0) == corner; }, Deadline);
    // The shot was only needed for the comparison and would otherwise stay among the session's
    // files.
    QFile::remove(shot);
    return shown;
}

bool LauncherDisplay::startTelephony()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"),
                       QString::fromLatin1(m_system_bus.address()));
    m_telephony.setProcessEnvironment(environment);
    m_telephony.start(QStringLiteral(TELEPHONY_STANDIN), { callsLog() });
    // A running process may not have its bus name yet, and a call placed before that would find
    // nobody to take it.
    return m_telephony.waitForStarted(Deadline)
            && pollUntil(
                    [this] { return m_system.interface()->isServiceRegistered(TelephonyService); },
                    Deadline);
}

bool LauncherDisplay::stopTelephony()
{
    stopProcess(m_telephony);
    // Waits for the name to go, so that what follows really meets a bus without telephony. The
    // destructor's own stop then finds nothing to do.
    return pollUntil(
            [this] { return !m_system.interface()->isServiceRegistered(TelephonyService); },
            Deadline);
}

void LauncherDisplay::closeWindow(const QString &window) const
{
    // With -i the window is given by its id instead of a title. This is a polite request through
    // the window manager, which the program may take its time over, so callers wait for the window
    // to go.
    xtool(QStringLiteral("wmctrl"), { QStringLiteral("-i"), QStringLiteral("-c"), window });
}

// display ends with status 1 once it has set the root's background.
bool LauncherDisplay::showOnRoot(const QImage &picture) const
{
    // False only when the picture could not be saved. Unlike setWallpaper(), this does not look at
    // the screen afterwards, so true does not say that the picture is visible yet.
    const QString path = m_folder + QStringLiteral("/root.png");
    if (!picture.save(path))
        return false;
    xtool(QStringLiteral("display"), { QStringLiteral("-window"), QStringLiteral("root"), path });
    return true;
}
