#include "activationbench.h"

#include "app/qtwritedialog.h"
#include "benchtools.h"
#include "catalogue/qtselectapplicationdialog.h"
#include "launcherprocess.h"
#include "mapwatch.h"
#include "processstat.h"
#include "readwatch.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>

#include <fcntl.h>
#include <sys/stat.h>

#include <iostream>
#include <memory>

using BenchTools::msBetween;
using BenchTools::now;
using BenchTools::report;

namespace {

const QString InputLayerTitle = QStringLiteral("Please write a character");
const char StartupPicture[] = "QtOcrInputDialogBackground.png";
// Both the launcher before its catalogue left the event loop and the one
// after say this once a build has read its contacts; the one after says the
// other once a build has ended.
const QByteArray ContactsRead = "----> Size of contacts:";
const QByteArray BuildEnded = "without a number";
constexpr int Timeout = 10000;
constexpr int StartTimeout = 120000;
// What the launcher gives back at rest, it gives back once nothing of it is
// on screen and the loop has turned.
constexpr int RestMs = 300;
// A swing across the dead band, and back at the next shake.
constexpr int Swing = 2000;

enum class Way { Bus, RunAgain, Shake };

QByteArray wayName(Way way)
{
    return way == Way::Bus ? "dbus" : way == Way::RunAgain ? "again" : "shake";
}

void pause(int ms)
{
    BenchTools::waitFor([] { return false; }, ms);
}

// waitForFinished() is false for a process that has already finished.
bool finishedWell(QProcess &process)
{
    if (process.state() != QProcess::NotRunning)
        process.waitForFinished(Timeout);
    return process.state() == QProcess::NotRunning && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
}

// How long one opening took: from asking (for a shake, the reading
// written) and, for a shake, from the poll that read it, as the launcher
// knows of it: where a poll falls after the reading is chance. -1 where the
// layer did not open.
struct Opening
{
    double asked = -1;
    double polled = -1;
};

// Opens the layer one way and closes it again.
class Opener
{
public:
    Opener(MapWatch &watch, const QString &program) : m_watch(watch), m_program(program) { }

    // The phone at rest on one side, as two polls read it.
    bool holdStill()
    {
        const bool written = BenchTools::writeReading(m_swing);
        pause(200);
        return written;
    }

    Opening open(Way way)
    {
        m_reads.waitForOpening(now(), 0);
        const qint64 asked = now();
        std::unique_ptr<QProcess> caller = ask(way);
        const qint64 polled = way == Way::Shake ? m_reads.waitForOpening(asked, Timeout) : asked;
        const MapWatch::Mapped mapped = m_watch.waitForMap(InputLayerTitle, asked, Timeout);
        const bool answered = !caller || finishedWell(*caller);
        if (polled < 0 || mapped.at < 0 || !answered) {
            std::cerr << "zintarobench: the layer did not open through " << wayName(way).constData()
                      << '\n';
            return Opening();
        }
        m_watch.close(mapped.window);
        if (!m_watch.waitForUnmap(mapped.shown, Timeout))
            return Opening();
        pause(RestMs);
        return { msBetween(asked, mapped.at), msBetween(polled, mapped.at) };
    }

private:
    std::unique_ptr<QProcess> ask(Way way)
    {
        if (way == Way::Shake) {
            m_swing = -m_swing;
            BenchTools::writeReading(m_swing);
            return nullptr;
        }
        auto caller = std::make_unique<QProcess>();
        caller->setStandardOutputFile(QProcess::nullDevice());
        if (way == Way::Bus)
            caller->start(QStringLiteral("dbus-send"),
                          { QStringLiteral("--session"), QStringLiteral("--type=method_call"),
                            QStringLiteral("--dest=org.zintaro.Zintaro"),
                            QStringLiteral("/Zintaro"),
                            QStringLiteral("org.zintaro.Zintaro.ShowInputLayer") });
        else
            caller->start(m_program, QStringList());
        return caller;
    }

    MapWatch &m_watch;
    QString m_program;
    ReadWatch m_reads { qEnvironmentVariable("ZINTARO_ACCELEROMETER_FILE") };
    int m_swing = -Swing;
};

// Started on an X connection of the harness's own, and resident.
bool startResident(const MapWatch &watch, LauncherProcess &launcher)
{
    if (!watch.isConnected()) {
        std::cerr << "zintarobench: no X display to watch\n";
        return false;
    }
    if (launcher.waitUntilAnswering(StartTimeout) < 0) {
        std::cerr << "zintarobench: the launcher did not become resident\n";
        return false;
    }
    return true;
}

// Until its first build has read the catalogue, and a moment after, so that
// what the build let go has been given back.
bool waitForFirstBuild(LauncherProcess &launcher)
{
    if (launcher.waitForLine(ContactsRead, launcher.startedAt(), StartTimeout) < 0)
        return false;
    launcher.waitForLine(BuildEnded, launcher.startedAt(), 2000);
    pause(1000);
    return true;
}

// A new stamp for every file of the catalogue, so that a rebuild reads all of
// them again.
void touchCatalogue()
{
    for (const char *variable : { "ZINTARO_APPLICATIONS_DIR", "ZINTARO_CONTACTS_DIR" }) {
        QDirIterator files(qEnvironmentVariable(variable), QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext())
            ::utimensat(AT_FDCWD, QFile::encodeName(files.next()).constData(), nullptr, 0);
    }
}

} // namespace

namespace ActivationBench {

// Each way opens the layer once before the samples: the first opening makes
// what every later one reuses. The order of the ways turns with each round.
int waysIn(int rounds, const QString &program)
{
    MapWatch watch;
    LauncherProcess launcher(program);
    if (!startResident(watch, launcher))
        return 1;
    Opener opener(watch, program);
    const Way ways[] = { Way::Bus, Way::RunAgain, Way::Shake };
    if (!opener.holdStill())
        return 1;
    for (const Way way : ways) {
        if (opener.open(way).asked < 0)
            return 1;
    }
    for (int round = 0; round < rounds; ++round) {
        for (int i = 0; i < 3; ++i) {
            const Way way = ways[(round + i) % 3];
            const Opening opening = opener.open(way);
            if (opening.asked < 0)
                return 1;
            report("open_" + wayName(way) + "_ms", opening.asked);
            if (way == Way::Shake)
                report("open_shake_polled_ms", opening.polled);
        }
    }
    return 0;
}

int ready(const QString &program)
{
    QFile::remove(QString::fromLatin1(StartupPicture));
    MapWatch watch;
    LauncherProcess launcher(program);
    qint64 pictured = -1;
    BenchTools::waitFor(
            [&] {
                if (QFileInfo(QString::fromLatin1(StartupPicture)).size() > 0)
                    pictured = now();
                return pictured >= 0 || !launcher.isRunning();
            },
            StartTimeout);
    const qint64 answering = launcher.waitUntilAnswering(StartTimeout);
    if (pictured < 0 || answering < 0) {
        std::cerr << "zintarobench: the launcher did not become ready\n";
        return 1;
    }
    report("ready_ms", msBetween(launcher.startedAt(), qMax(pictured, answering)));
    pause(50);
    report("ready_windows_mapped", watch.mapCount());
    if (!waitForFirstBuild(launcher))
        return 1;
    report("ready_rss_kb", ProcessStat::residentKilobytes(launcher.processId()));
    report("ready_rssanon_kb", ProcessStat::statusKilobytes(launcher.processId(), "RssAnon"));
    return 0;
}

// The rebuild begins once the burst of changes has been quiet a while; the
// shake comes as soon as the trace says it began.
int shakesDuringRebuilds(int rounds, const QString &program)
{
    MapWatch watch;
    LauncherProcess launcher(program);
    if (!startResident(watch, launcher) || !waitForFirstBuild(launcher))
        return 1;
    const bool marksEnd = launcher.lineSince(BuildEnded, launcher.startedAt()) >= 0;
    Opener opener(watch, program);
    if (!opener.holdStill() || opener.open(Way::Shake).asked < 0)
        return 1;
    int during = 0;
    for (int round = 0; round < rounds; ++round) {
        const Opening rest = opener.open(Way::Shake);
        const qint64 touched = now();
        touchCatalogue();
        const qint64 began =
                launcher.waitForLine("TRACE_FUNC rebuild_at_rest", touched, StartTimeout);
        const qint64 asked = now();
        const Opening rebuilding = began < 0 ? Opening() : opener.open(Way::Shake);
        if (rest.asked < 0 || rebuilding.asked < 0)
            return 1;
        const qint64 ended = marksEnd ? launcher.waitForLine(BuildEnded, began, StartTimeout) : -1;
        during += ended > asked + qint64(rebuilding.asked * 1e6);
        report("shake_rest_ms", rest.asked);
        report("shake_rest_polled_ms", rest.polled);
        report("shake_rebuild_ms", rebuilding.asked);
        report("shake_rebuild_polled_ms", rebuilding.polled);
        pause(RestMs);
    }
    report("shake_rebuild_during", marksEnd ? during : -1);
    return 0;
}

int firstChooser(char letter)
{
    const qint64 began = now();
    QtWriteDialog controller;
    qApp->installEventFilter(&controller);
    auto *chooser = BenchTools::topLevel<QtSelectApplicationDialog>();
    auto *rows = chooser->findChild<QListWidget *>(QStringLiteral("listWidget"));
    QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, letter));
    const bool shown = BenchTools::waitFor(
            [&] {
                if (!BenchTools::exposed(chooser))
                    return false;
                for (int i = 0; i < rows->count(); ++i) {
                    if (!rows->item(i)->isHidden())
                        return true;
                }
                return false;
            },
            StartTimeout);
    if (!shown)
        return 1;
    report("first_chooser_ms", msBetween(began, now()));
    report("first_chooser_rows", rows->count());
    return 0;
}

} // namespace ActivationBench
