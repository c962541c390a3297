// Shows the launcher at work on a machine without a display: on a virtual
// one, with the demonstration applications and contacts, it is shaken, a T is
// traced, an application and then a contact are tapped, and the screen is
// kept as a picture after every step.
//
// usage: launcherdemo <zintaro program> <demonstration data folder> <pictures folder>

#include "app/lookandfeel.h"
#include "catalogue/catalogue.h"
#include "catalogue/qtselectapplicationdialog.h"
#include "launcherdisplay.h"
#include "cataloguefixtures.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QProcess>

#include <cstdio>
#include <functional>
#include <vector>

#include <unistd.h>

namespace {

// These titles are what the launcher's windows are found by: LauncherDisplay passes them to
// xdotool as name patterns.
const QString InputLayer = LauncherDisplay::InputLayerTitle;
const QString Chooser = LauncherDisplay::ChooserTitle;
const QString Application = QStringLiteral("Tide Tables");
const QString Contact = QStringLiteral("Tessa Tamm");
// In milliseconds: how long screenProblem() lets a window grow to the size of the screen before it
// is reported as not covering it.
constexpr int CoverDeadline = 5000;

// The rows the program's own chooser shows for a letter, read from a mirror
// built on the same catalogue.
QString rowsFor(char letter)
{
    // A new catalogue is built at each call, so the rows reflect the data folder at that moment,
    // not a list kept from an earlier step.
    Catalogue catalogue;
    if (!CatalogueFixtures::firstBuilt(catalogue))
        return QStringLiteral("(the catalogue was not built)");
    QtSelectApplicationDialog mirror(catalogue);
    mirror.filter_by_letter(letter);
    // Without such a list the loop below does not run and the result is an empty string, not a
    // crash.
    const auto *list = mirror.findChild<QListWidget *>(QStringLiteral("listWidget"));
    QStringList rows;
    // The filter hides rows instead of removing them, so hidden ones are skipped to get what the
    // user sees.
    for (int i = 0; list && i < list->count(); ++i)
        if (!list->item(i)->isHidden())
            rows << list->item(i)->text();
    return rows.join(QStringLiteral(", "));
}

} // namespace

// Runs the demonstration as a list of steps against one LauncherDisplay. A step's action drives
// the launcher, screenProblem() then judges the screen, and a picture is kept whatever that
// verdict is. The steps build on each other through m_layer and m_chooser, so they work only in
// the order steps() gives them.
class LauncherDemo
{
public:
    LauncherDemo(const QString &program, const QString &data, const QString &pictures, FILE *report,
                 FILE *errors)
        : m_program(program)
        , m_pictures(pictures)
        , m_display(pictures + QStringLiteral("/session"), data + QStringLiteral("/applications"),
                    data + QStringLiteral("/contacts"))
        , m_report(report)
        , m_errors(errors)
    {
    }

    int run();

private:
    // One stage of the demonstration. The texts are fixed when the list is built; action and
    // outcome are called later by run(), the outcome only after the step has passed its checks.
    struct Step
    {
        // The middle of the file name: picturePath() puts the step's number before it and the
        // extension after it.
        QString picture;
        QString caption;
        // Completes the sentence "step N (picture): ..." when the action returns false.
        QString failure;
        std::function<bool()> action;
        // A function and not a string, because some outcomes build a catalogue to list the
        // chooser's rows, which is worth doing only once the step has succeeded.
        std::function<QString()> outcome;
        // The launcher's window that must cover the whole screen after it.
        const QString *screenWindow = nullptr;
    };

    std::vector<Step> steps();
    bool openInputLayerAndTraceT();
    bool openChooser();
    bool tapApplication();
    bool tapContact();
    // Empty when the screen is as it should be, otherwise the text for the error message.
    QString screenProblem(const Step &step) const;
    bool writeOverview(const std::vector<Step> &steps) const;
    QString picturePath(std::size_t index, const QString &name) const;
    QByteArray calls() const;
    void say(const QString &line) const;
    // Returns 1, the exit status of a failed run, so that run() can report and return in one
    // statement.
    int fail(const QString &why) const;

    QString m_program;
    QString m_pictures;
    LauncherDisplay m_display;
    FILE *m_report = nullptr;
    FILE *m_errors = nullptr;
    // The ids of the windows last found, as decimal text, empty when the search failed. Steps hold
    // pointers to these two members, so this object must stay where it is for as long as a list
    // from steps() is in use.
    QString m_layer;
    QString m_chooser;
};

// Only describes the steps; nothing is started or tapped until run() calls the actions. The
// lambdas capture this, and those that need the ids read m_layer and m_chooser when they run,
// after earlier steps have filled them in.
std::vector<LauncherDemo::Step> LauncherDemo::steps()
{
    // The number the contact's call must go to. It is captured by value, as the lambdas outlive
    // this function. The last step compares the whole log with this number followed by a tab, "0"
    // and a line end, so a second call or another number fails it.
    const QByteArray number = "+447700900123";
    return {
        { QStringLiteral("resident"), QStringLiteral("Started: resident, no window"),
          QStringLiteral("the launcher did not start, or showed a window"),
          [this] {
              // startProgram() returns once the program answers on the session bus, so a window it
              // opens while starting has had its chance to appear before the check for none.
              return m_display.startProgram(m_program,
                                            m_display.launcherEnvironment(m_display.seenSettings()))
                      && m_display.waitForNoLauncherWindow();
          },
          [] {
              return QStringLiteral("Started the launcher: it runs resident and shows no window.");
          } },
        { QStringLiteral("shaken"), QStringLiteral("Shaken: the input layer"),
          QStringLiteral("the shake did not open the input layer"),
          [this] {
              // A shake that could not be delivered gives an empty id at once, without waiting for
              // a window that will not come. The id is stored before screenProblem() reads it
              // through the step's pointer.
              m_layer = m_display.shake() ? m_display.waitForWindow(InputLayer) : QString();
              return !m_layer.isEmpty();
          },
          [] {
              return QStringLiteral("Shook the accelerometer: the input layer covers the screen.");
          },
          &m_layer },
        { QStringLiteral("letter-traced"), QStringLiteral("A T traced"),
          QStringLiteral("could not trace on the canvas"),
          [this] { return m_display.traceLetterT(m_layer); },
          [] { return QStringLiteral("Traced a capital T in two strokes on the canvas."); },
          &m_layer },
        { QStringLiteral("chooser"), QStringLiteral("Done: the names with T"),
          QStringLiteral("Done did not open the chooser"), [this] { return openChooser(); },
          [] {
              return QStringLiteral("Pressed Done: the letter was read as T; the chooser lists ")
                      + rowsFor('T') + QLatin1Char('.');
          },
          &m_chooser },
        { QStringLiteral("application-started"), QStringLiteral("Tapped ") + Application,
          QStringLiteral("tapping \"") + Application + QStringLiteral("\" did not start it"),
          [this] { return tapApplication(); },
          [] {
              return QStringLiteral("Tapped \"") + Application
                      + QStringLiteral(
                              "\": the launcher hid itself and the application's window opened.");
          } },
        { QStringLiteral("shaken-again-letter-traced"), QStringLiteral("Shaken again, a T traced"),
          QStringLiteral("the second shake did not open the input layer for tracing"),
          [this] { return m_display.waitForNoWindow(Application) && openInputLayerAndTraceT(); },
          [] {
              // The action first waits for the application's window to go. Nothing here closes it:
              // the application has to end by itself within the deadline of waitForNoWindow().
              return QStringLiteral("Once the application had closed, shook again and traced a T.");
          },
          &m_layer },
        { QStringLiteral("chooser-again"), QStringLiteral("Done: the chooser again"),
          QStringLiteral("Done did not open the chooser again"), [this] { return openChooser(); },
          [] {
              return QStringLiteral("Pressed Done: the chooser lists ") + rowsFor('T')
                      + QLatin1Char('.');
          },
          &m_chooser },
        { QStringLiteral("contact-called"),
          QStringLiteral("Tapped ") + Contact + QStringLiteral(": called"),
          QStringLiteral("tapping \"") + Contact + QStringLiteral("\" placed no call to ")
                  + QString::fromLatin1(number),
          [this, number] { return tapContact() && calls() == number + "\t0\n"; },
          [number] {
              return QStringLiteral("Tapped \"") + Contact
                      + QStringLiteral("\": the launcher hid itself and the telephony stand-in "
                                       "recorded a call to ")
                      + QString::fromLatin1(number) + QLatin1Char('.');
          } },
    };
}

bool LauncherDemo::openInputLayerAndTraceT()
{
    // The layer is looked up again after the second shake, so the tracing and the later press on
    // Done do not depend on the id from the first one.
    m_layer = m_display.shake() ? m_display.waitForWindow(InputLayer) : QString();
    return !m_layer.isEmpty() && m_display.traceLetterT(m_layer);
}

bool LauncherDemo::openChooser()
{
    // Done is pressed on the window in m_layer, so a step that opened the input layer has to come
    // first. A failed click and a chooser that never appears both leave m_chooser empty.
    m_chooser = m_display.pressDone(m_layer) ? m_display.waitForWindow(Chooser) : QString();
    return !m_chooser.isEmpty();
}

bool LauncherDemo::tapApplication()
{
    // The order is that of the launcher: the row is tapped, its windows go, the application's
    // window comes. Waiting for the application last also gives a slow one its full deadline.
    return m_display.tapRow(m_chooser, 'T', Application) && m_display.waitForNoLauncherWindow()
            && !m_display.waitForWindow(Application).isEmpty();
}

bool LauncherDemo::tapContact()
{
    // The log is polled because the call is recorded by another process. This tells only that
    // something was recorded; the step itself compares the number.
    return m_display.tapRow(m_chooser, 'T', Contact)
            && LauncherDisplay::pollUntil([this] { return !calls().isEmpty(); })
            && m_display.waitForNoLauncherWindow();
}

// What the picture of a step must not show: a window nobody asked for, or
// the layer or the chooser leaving part of the screen uncovered. The window
// manager may still be sizing a new window, so the size gets a moment.
QString LauncherDemo::screenProblem(const Step &step) const
{
    // Which window is meant is told by the address of the member the step points to, not by the id
    // in it. The window is then looked for by title, and has to match the screen's rectangle
    // exactly.
    if (step.screenWindow
        && m_display
                   .waitForScreenWindow(step.screenWindow == &m_layer ? InputLayer : Chooser,
                                        CoverDeadline)
                   .isEmpty()) {
        // Measured by id after the deadline, so the message gives the final size, for example
        // 800x440 at 0,0 on an 800x480 screen.
        const QRect area = m_display.geometry(*step.screenWindow);
        return QStringLiteral("the %1 covers %2x%3 at %4,%5, not the whole %6x%7 screen")
                .arg(step.screenWindow == &m_layer ? QStringLiteral("input layer")
                                                   : QStringLiteral("chooser"))
                .arg(area.width())
                .arg(area.height())
                .arg(area.x())
                .arg(area.y())
                .arg(LauncherDisplay::screen().width())
                .arg(LauncherDisplay::screen().height());
    }
    // The application is allowed on screen at every step, not just the one that starts it; the
    // launcher's own windows are recognised by process id.
    const QStringList unexpected = m_display.unexpectedWindows({ Application });
    return unexpected.isEmpty()
            ? QString()
            : QStringLiteral("unexpected on screen: ") + unexpected.join(QStringLiteral("; "));
}

// All the steps side by side, each with its caption under it.
bool LauncherDemo::writeOverview(const std::vector<Step> &steps) const
{
    // montage applies a label to the pictures that follow it, so each caption goes before its
    // picture.
    QStringList arguments;
    for (std::size_t i = 0; i < steps.size(); ++i)
        arguments << QStringLiteral("-label")
                  << QStringLiteral("%1. %2").arg(i + 1).arg(steps[i].caption)
                  << picturePath(i, steps[i].picture);
    // Four columns and as many rows as it takes: the eight steps fill two. A tile of 400x240 is
    // half the 800x480 screen each way, so the pictures keep their proportions.
    arguments << QStringLiteral("-tile") << QStringLiteral("4x") << QStringLiteral("-geometry")
              << QStringLiteral("400x240+10+6") << QStringLiteral("-font")
              << QStringLiteral("DejaVu-Sans") << QStringLiteral("-pointsize")
              << QStringLiteral("15") << QStringLiteral("-background") << QStringLiteral("#eef2f4")
              << QStringLiteral("-title") << QStringLiteral("Zintaro: from a shake to a call")
              << m_pictures + QStringLiteral("/overview.png");
    // execute() gives a negative number when the tool cannot be started or crashes, so one
    // comparison with 0 covers those and a failed run.
    return QProcess::execute(QStringLiteral("montage"), arguments) == 0;
}

QString LauncherDemo::picturePath(std::size_t index, const QString &name) const
{
    // The number counts from 1 and is padded to two digits, so the pictures sort in the order of
    // the steps: index 0 with "resident" becomes 01-resident.png.
    return QStringLiteral("%1/%2-%3.png")
            .arg(m_pictures)
            .arg(index + 1, 2, 10, QLatin1Char('0'))
            .arg(name);
}

QByteArray LauncherDemo::calls() const
{
    QFile log(m_display.callsLog());
    // A log that cannot be opened counts as no calls, which is what tapContact() polls against.
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

void LauncherDemo::say(const QString &line) const
{
    std::fprintf(m_report, "%s\n", qPrintable(line));
    // Flushed line by line, so progress shows at once even when the output goes to a pipe or a
    // file.
    std::fflush(m_report);
}

int LauncherDemo::fail(const QString &why) const
{
    std::fprintf(m_errors,
                 "Demonstration failed: %s\nThe launcher's output is in %s/launcher.log, its "
                 "diagnostics files in %s.\n",
                 qPrintable(why), qPrintable(m_display.folder()),
                 qPrintable(m_display.workFolder()));
    return 1;
}

int LauncherDemo::run()
{
    QElapsedTimer clock;
    clock.start();
    // Everything below needs the display and the buses, so nothing is tried without them.
    if (!m_display.isReady())
        return fail(QStringLiteral("could not start the virtual display, its window manager, the "
                                   "private buses or the telephony stand-in."));
    if (!m_display.setWallpaper())
        return fail(
                QStringLiteral("could not draw the wallpaper or show it on the virtual display."));
    say(QStringLiteral("Zintaro demonstration on a virtual 800x480 display"));
    // Built once and used for both the run and the overview, so numbers, captions and picture
    // names agree.
    const std::vector<Step> all = steps();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const Step &step = all[i];
        if (!step.action()) {
            // Named after the step's number, such as 03-failed.png for the third, beside the
            // pictures of the steps that passed. Whether it could be saved is not checked: the
            // step's own failure is the one to report.
            const QString failed = picturePath(i, QStringLiteral("failed"));
            m_display.screenshot(failed);
            return fail(QStringLiteral("step %1 (%2): %3; the screen then is %4.")
                                .arg(i + 1)
                                .arg(step.picture, step.failure, failed));
        }
        // Checked before the picture is taken, because the check waits for the window to reach its
        // size. The verdict is reported after the picture is saved, so the message can point to
        // it.
        const QString problem = screenProblem(step);
        if (!m_display.screenshot(picturePath(i, step.picture)))
            return fail(QStringLiteral("could not save %1.").arg(picturePath(i, step.picture)));
        if (!problem.isEmpty())
            return fail(QStringLiteral("step %1 (%2): %3; see %4.")
                                .arg(i + 1)
                                .arg(step.picture, problem, picturePath(i, step.picture)));
        say(QStringLiteral("%1. %2\n   %3")
                    .arg(i + 1, 2)
                    .arg(step.outcome(), picturePath(i, step.picture)));
    }
    // The launcher ends before the pictures are joined; the display itself stays up until the
    // destructor.
    m_display.stop();
    if (!writeOverview(all))
        return fail(QStringLiteral("could not put the pictures together in %1/overview.png.")
                            .arg(m_pictures));
    say(QStringLiteral("Done in %1 s. All steps in one picture: %2/overview.png; the launcher's "
                       "diagnostics files are in %3.")
                .arg(clock.elapsed() / 1000)
                .arg(m_pictures, m_display.workFolder()));
    return 0;
}

// Exits with 2 for a wrong number of arguments, 1 for a failed run and 0 when every step passed.
// The order matters: folders first, then the environment and the streams, and only then Qt and the
// display, which take them over.
int main(int argc, char *argv[])
{
    if (argc != 4) {
        std::fprintf(stderr,
                     "usage: %s <zintaro program> <demonstration data folder> <pictures folder>\n",
                     argv[0]);
        return 2;
    }
    // Made absolute here, since the current folder changes below and relative paths would then
    // point elsewhere.
    const QString program = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString data = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    const QString pictures = QDir(QString::fromLocal8Bit(argv[3])).absolutePath();
    const QString session = pictures + QStringLiteral("/session");
    const QString runtime = session + QStringLiteral("/runtime");
    // Creates the pictures and session folders on the way, which the change of folder and the log
    // need.
    QDir().mkpath(runtime);
    // A runtime folder has to belong to its user alone, with no access for others.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The mirrors that find widgets on screen read the same catalogue with
    // the same look as the program, leave their files in the session folder
    // and need no display. The launcher inherits the runtime folder.
    QDir::setCurrent(session);
    // Read when QApplication is constructed, so it is set before that. launcherEnvironment()
    // removes it again for the launcher, which has to draw on the virtual display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
    qputenv("ZINTARO_APPLICATIONS_DIR", (data + QStringLiteral("/applications")).toLocal8Bit());
    qputenv("ZINTARO_CONTACTS_DIR", (data + QStringLiteral("/contacts")).toLocal8Bit());
    // The same folder in which seenSettings() writes the launcher's settings.
    qputenv("XDG_CONFIG_HOME", (session + QStringLiteral("/settings")).toLocal8Bit());
    // The desktop's contact store, which the private session bus starts
    // where it is installed, keeps its data here and shows none of the
    // user's contacts.
    for (const char *name : { "HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qputenv(name,
                (session + QLatin1Char('/') + QString::fromLatin1(name).toLower()).toLocal8Bit());
    // The mirrors and Qt talk on the standard streams; the printout keeps
    // the ones the demonstration was started with.
    FILE *report = fdopen(dup(STDOUT_FILENO), "w");
    // fdopen() gives null for a descriptor that dup() could not make, so the check below covers
    // both calls.
    FILE *errors = fdopen(dup(STDERR_FILENO), "w");
    // Standard output is reopened on the log first; standard error then becomes a duplicate of it,
    // so both append to the same file.
    if (!report || !errors
        || !std::freopen(qPrintable(session + QStringLiteral("/demo.log")), "a", stdout)
        || dup2(STDOUT_FILENO, STDERR_FILENO) < 0) {
        std::perror("launcherdemo");
        return 1;
    }
    QApplication app(argc, argv);
    installLookAndFeel(app);
    // Declared after the application object and so destroyed before it, while Qt is still there
    // for the display's processes and connections.
    LauncherDemo demo(program, data, pictures, report, errors);
    return demo.run();
}
