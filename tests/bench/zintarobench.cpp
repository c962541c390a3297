// Measurements for scripts/bench, on the program's own binary and classes.
//
//   zintarobench resident IDLE_SECONDS PROGRAM
//       starts PROGRAM and prints the time until it is resident, its resident
//       set once it is, and, over the next IDLE_SECONDS, its processor time
//       over wall time.
//   zintarobench done REPETITIONS
//       builds the controller as start-up does and times "Done!" on a drawn
//       letter until the chooser is exposed, each time next to the engine
//       alone on the same saved drawing.
//   zintarobench launches COUNT COMMAND
//       builds the controller and starts COMMAND COUNT times through the
//       chooser's request, one after another; prints the resident set before
//       and after.
//
// Results are lines "bench: NAME VALUE" on standard output, among the
// program's own traces.

#include "app/lookandfeel.h"
#include "app/qtwritedialog.h"
#include "catalogue/qtselectapplicationdialog.h"
#include "input/ocr.h"
#include "input/qtocrinputdialog.h"
#include "input/strokes.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <tesseract/baseapi.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>

namespace {

const QString ServiceName = QStringLiteral("org.zintaro.Zintaro");

void report(const char *name, double value)
{
    std::cout << "bench: " << name << ' ' << value << std::endl;
}

QByteArray procFile(qint64 pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 residentKilobytes(qint64 pid)
{
    for (const QByteArray &line : procFile(pid, "status").split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

// utime and stime, the 14th and 15th fields; the command name before them
// may hold blanks, so counting starts after its closing parenthesis.
double processorSeconds(qint64 pid)
{
    const QByteArray stat = procFile(pid, "stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields.at(11).toLongLong() + fields.at(12).toLongLong()) / sysconf(_SC_CLK_TCK);
}

bool waitFor(const std::function<bool()> &condition, int timeoutMs = 10000)
{
    // Wakes the loop now and then, so that a condition met without an
    // event of its own is still seen.
    QTimer tick;
    tick.start(1);
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

// The program answers a method call on its object only from its event loop,
// which runs once start-up has built every layer. (A Peer.Ping to its name
// would not do: the bus library answers that on its own thread as soon as the
// name is taken, before the controller's constructor has finished.)
int resident(int idleSeconds, const QString &program)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusServiceWatcher registration(ServiceName, bus, QDBusServiceWatcher::WatchForRegistration);
    QProcess launcher;
    launcher.setStandardOutputFile(QProcess::nullDevice());
    launcher.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    double startupMs = -1;
    // The name is taken first thing at start-up, the object only exists once
    // the controller does: until then the call fails and is made again.
    std::function<void()> introspect = [&] {
        const QDBusMessage call = QDBusMessage::createMethodCall(
                ServiceName, QStringLiteral("/Zintaro"),
                QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
        auto *reply = new QDBusPendingCallWatcher(bus.asyncCall(call, 120000), &launcher);
        QObject::connect(reply, &QDBusPendingCallWatcher::finished, [&, reply] {
            if (!reply->isError())
                startupMs = clock.nsecsElapsed() / 1e6;
            else if (launcher.state() == QProcess::Running)
                QTimer::singleShot(5, introspect);
        });
    };
    QObject::connect(&registration, &QDBusServiceWatcher::serviceRegistered, introspect);
    clock.start();
    launcher.start(program, QStringList());
    if (!waitFor([&] { return startupMs >= 0; }, 120000)) {
        std::cerr << "zintarobench: " << qPrintable(program) << " did not become resident\n";
        return 1;
    }
    const qint64 pid = launcher.processId();
    report("startup_ms", startupMs);
    report("rss_kb", residentKilobytes(pid));
    if (idleSeconds > 0) {
        const double before = processorSeconds(pid);
        QElapsedTimer wall;
        wall.start();
        waitFor([&] { return wall.elapsed() >= idleSeconds * 1000; }, idleSeconds * 1000 + 5000);
        const double used = processorSeconds(pid) - before;
        report("idle_cpu_percent", 100.0 * used / (wall.nsecsElapsed() / 1e9));
    }
    launcher.terminate();
    launcher.waitForFinished(5000);
    return 0;
}

template <typename Widget>
Widget *topLevel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<Widget *>(widget))
            return found;
    }
    return nullptr;
}

bool exposed(QWidget *widget)
{
    return widget->windowHandle() && widget->windowHandle()->isExposed();
}

double engineAloneMs(const QImage &image)
{
    const QByteArray data_folder = QFile::encodeName(Ocr::tessdata_folder());
    QElapsedTimer clock;
    clock.start();
    tesseract::TessBaseAPI engine;
    engine.Init(data_folder.constData(), "eng", tesseract::OEM_DEFAULT, nullptr, 0, nullptr,
                nullptr, false);
    engine.SetVariable("tessedit_char_whitelist", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    delete[] engine.TesseractRect(image.constBits(), image.depth() / 8, image.bytesPerLine(), 0, 0,
                                  image.width(), image.height());
    engine.End();
    return clock.nsecsElapsed() / 1e6;
}

struct Layers
{
    QtOcrInputDialog *input = topLevel<QtOcrInputDialog>();
    QtSelectApplicationDialog *chooser = topLevel<QtSelectApplicationDialog>();
};

double doneToChooserMs(QtWriteDialog &controller, const Layers &layers)
{
    QMetaObject::invokeMethod(&controller, "show_input_layer");
    if (!waitFor([&] { return exposed(layers.input) && !exposed(layers.chooser); }))
        return -1;
    Strokes::draw(layers.input->findChild<QWidget *>(QStringLiteral("ocr_widget")),
                  Strokes::letter('L'));
    QCoreApplication::processEvents();
    auto *done = layers.input->findChild<QPushButton *>(QStringLiteral("button_done"));
    QElapsedTimer clock;
    clock.start();
    done->click();
    if (!waitFor([&] { return exposed(layers.chooser); }))
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

void printMedian(const char *name, QVector<double> values)
{
    std::sort(values.begin(), values.end());
    report(name, values.at(values.size() / 2));
}

// Alternates which of the two goes first, so that neither always runs on a
// warmer or a busier machine.
int done(int repetitions, char *program)
{
    QtWriteDialog controller;
    qApp->installEventFilter(&controller);
    Ocr::m_data_path = program;
    const Layers layers;
    if (doneToChooserMs(controller, layers) < 0)
        return 1;
    QImage drawing(QStringLiteral("QtOcrWidget.png"));
    QVector<double> through_ui;
    QVector<double> engine_alone;
    for (int i = 0; i < repetitions; ++i) {
        if (i % 2)
            engine_alone << engineAloneMs(drawing);
        through_ui << doneToChooserMs(controller, layers);
        if (i % 2 == 0)
            engine_alone << engineAloneMs(drawing);
    }
    if (through_ui.contains(-1))
        return 1;
    printMedian("done_to_chooser_ms", through_ui);
    printMedian("engine_alone_ms", engine_alone);
    return 0;
}

int launches(int count, const std::string &command)
{
    QtWriteDialog controller;
    auto *chooser = topLevel<QtSelectApplicationDialog>();
    const auto launch = [&] {
        emit chooser->startApplication(command);
        return waitFor([&] { return controller.findChildren<QProcess *>().isEmpty(); });
    };
    // The first launches set up what every later one shares.
    for (int i = 0; i < 10; ++i)
        launch();
    const qint64 before = residentKilobytes(QCoreApplication::applicationPid());
    for (int i = 0; i < count; ++i) {
        if (!launch())
            return 1;
    }
    report("launches_rss_before_kb", before);
    report("launches_rss_after_kb", residentKilobytes(QCoreApplication::applicationPid()));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 2 ? argv[1] : "";
    if (mode == "resident" && argc == 4) {
        QCoreApplication application(argc, argv);
        return resident(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    }
    QApplication application(argc, argv);
    installLookAndFeel(application);
    if (mode == "done" && argc == 3)
        return done(QByteArray(argv[2]).toInt(), argv[0]);
    if (mode == "launches" && argc == 4)
        return launches(QByteArray(argv[2]).toInt(), argv[3]);
    std::fprintf(stderr, "usage: zintarobench resident IDLE_SECONDS PROGRAM | done REPETITIONS "
                         "| launches COUNT COMMAND\n");
    return 2;
}
