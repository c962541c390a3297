// Measurements for scripts/bench, on the program's own binary and classes.
//
//   zintarobench resident IDLE_SECONDS PROGRAM
//       starts PROGRAM and prints the time until it is resident, its resident
//       set once it is, and, over the next IDLE_SECONDS, its processor time
//       over wall time.
//   zintarobench done REPETITIONS
//       builds the controller as start-up does and times "Done!" on a drawn
//       letter until the chooser is exposed, each time next to the engine
//       alone reading the picture the recognizer makes of that letter.
//   zintarobench launches COUNT COMMAND
//       builds the controller and starts COMMAND COUNT times through the
//       chooser's request, one after another; prints the resident set before
//       and after.
//   zintarobench letters PER_LETTER SEED FONT_FILE...
//       opens the input layer as the controller does and traces the team's
//       letter set on its canvas, PER_LETTER traces of every letter, capital
//       and small, of every font; reads each as the recognizer did when it
//       knew only capitals and through getChar, and counts what each got
//       right.
//   zintarobench memory COUNT SEED today|now FONT_FILE...
//       the same layer: the resident set before the first letter, after it,
//       and after COUNT letters, read as today's recognizer read them or
//       through getChar.
//   zintarobench hands PER_LETTER SEED UNIPEN_FOLDER LATER
//       the same layer: PER_LETTER traces of every letter, capital and
//       small, of the UNIPEN writers set aside for measuring, fitted onto
//       the canvas and traced on it; each read as today's recognizer read
//       it and through getChar, with the close second it shows. Then, for
//       each writer with enough traces, five of each letter confirmed as
//       that writer's examples, and up to LATER of the writers' later
//       traces read with them, without them and as today.
//   zintarobench follow FOLDER BURST REPETITIONS
//       builds the chooser on the catalogue the environment names, adds
//       desktop files to FOLDER one at a time and times each until the
//       chooser's rows show it; then rewrites BURST desktop files of FOLDER at
//       once and counts the rebuilds that follow; then times a rebuild after
//       such a burst next to a build from nothing.
//   zintarobench contacts COUNT ADDED
//       builds the controller as start-up does and times it until its
//       chooser lists COUNT contacts, from the vCard folder or the desktop's
//       contact store, whichever the environment gives them; then, ADDED
//       times, writes a contact into the store's built-in address book over
//       its bus interfaces and times it until the chooser lists it.
//   zintarobench light LAUNCHES COMMAND
//       builds the controller as start-up does and, LAUNCHES times, shakes
//       the layer open through the accelerometer file, traces an L, presses
//       "Done!" and starts COMMAND from the chooser: the time from the poll
//       that read the shake to the layer exposed, the resident set (all, its
//       anonymous and its file-backed part) at rest, after the first showing
//       of the layer, after the first launch and after the last, and the
//       libraries of a GL stack mapped.
//   zintarobench activation | ready | rebuild-shakes | first-chooser ...
//       the ways into the layer and start-up, from outside: activationbench.h.
//
// Results are lines "bench: NAME VALUE" on standard output, among the
// program's own traces.

#include "activation/accelerometer.h"
#include "activationbench.h"
#include "app/lookandfeel.h"
#include "benchtools.h"
#include "app/qtwritedialog.h"
#include "catalogue/applicationlist.h"
#include "catalogue/catalogue.h"
#include "catalogue/cataloguewatcher.h"
#include "catalogue/desktopfilecache.h"
#include "app/rasteronly.h"
#include "catalogue/qtselectapplicationdialog.h"
#include "common/safefile.h"
#include "input/inknormalizer.h"
#include "input/letterexamples.h"
#include "input/ocr.h"
#include "input/qtocrwidget.h"
#include "input/qtocrinputdialog.h"
#include "strokes.h"
#include "lettertraces.h"
#include "unipenletters.h"
#include "processstat.h"
#include "platform/vcardcontactstore.h"
#include "openglstack.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <tesseract/baseapi.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iostream>
#include <memory>
#include <numeric>

namespace {

const QString ServiceName = QStringLiteral("org.zintaro.Zintaro");

using BenchTools::exposed;
using BenchTools::printMedian;
using BenchTools::printPercentile;
using BenchTools::report;
using BenchTools::topLevel;
using BenchTools::waitFor;
using BenchTools::writeReading;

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
                QStringLiteral("org.freedesktop.DBus.Introspectable"),
                QStringLiteral("Introspect"));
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
    report("rss_kb", ProcessStat::residentKilobytes(pid));
    if (idleSeconds > 0) {
        const double before = ProcessStat::of(pid).processorSeconds();
        QElapsedTimer wall;
        wall.start();
        waitFor([&] { return wall.elapsed() >= idleSeconds * 1000; }, idleSeconds * 1000 + 5000);
        const double used = ProcessStat::of(pid).processorSeconds() - before;
        report("idle_cpu_percent", 100.0 * used / (wall.nsecsElapsed() / 1e9));
    }
    launcher.terminate();
    launcher.waitForFinished(5000);
    return 0;
}

double engineAloneMs(const QImage &image)
{
    const QByteArray data_folder = QFile::encodeName(Ocr::tessdataFolder());
    QElapsedTimer clock;
    clock.start();
    tesseract::TessBaseAPI engine;
    engine.Init(data_folder.constData(), "eng", tesseract::OEM_DEFAULT, nullptr, 0, nullptr,
                nullptr, false);
    engine.SetVariable("tessedit_char_whitelist",
                       "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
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
    const QImage picture = InkNormalizer(Strokes::letter('L')).picture();
    QVector<double> through_ui;
    QVector<double> engine_alone;
    for (int i = 0; i < repetitions; ++i) {
        if (i % 2)
            engine_alone << engineAloneMs(picture);
        through_ui << doneToChooserMs(controller, layers);
        if (i % 2 == 0)
            engine_alone << engineAloneMs(picture);
    }
    if (through_ui.contains(-1))
        return 1;
    // A burst of other work on the machine slows both of a pair alike, so
    // the ratio is taken pair by pair.
    QVector<double> ratios;
    for (int i = 0; i < repetitions; ++i)
        ratios << through_ui.at(i) / engine_alone.at(i);
    printMedian("done_to_chooser_ms", through_ui);
    printMedian("engine_alone_ms", engine_alone);
    printMedian("done_over_engine", ratios);
    return 0;
}

int launches(int count, const std::string &command)
{
    QtWriteDialog controller;
    auto *chooser = topLevel<QtSelectApplicationDialog>();
    // A launch has started its program when the signal returns: the
    // launcher keeps nothing of it to wait for.
    const auto launch = [&] {
        emit chooser->startApplication(QStringLiteral("Launched"), command);
    };
    // The first launches set up what every later one shares.
    for (int i = 0; i < 10; ++i)
        launch();
    const qint64 before = ProcessStat::residentKilobytes(QCoreApplication::applicationPid());
    for (int i = 0; i < count; ++i)
        launch();
    report("launches_rss_before_kb", before);
    report("launches_rss_after_kb",
           ProcessStat::residentKilobytes(QCoreApplication::applicationPid()));
    return 0;
}

// The recognizer as it was before small letters: the engine read only
// capitals, at each of its print sizes in turn until it was sure of one.
const QVector<double> CapitalPrintHeights { 40, 30, 56 };

char readCapitalsOnly(const InkNormalizer &ink, int prints)
{
    const QByteArray dataFolder = QFile::encodeName(Ocr::tessdataFolder());
    char best = ' ';
    int bestConfidence = -1;
    for (int i = 0; i < prints && bestConfidence < 50; ++i) {
        const QImage picture = ink.picture(CapitalPrintHeights.at(i));
        tesseract::TessBaseAPI engine;
        engine.Init(dataFolder.constData(), "eng", tesseract::OEM_DEFAULT, nullptr, 0, nullptr,
                    nullptr, false);
        engine.SetVariable("tessedit_char_whitelist", "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        char *text = engine.TesseractRect(picture.constBits(), 1, picture.bytesPerLine(), 0, 0,
                                          picture.width(), picture.height());
        const char letter = text && *text ? *text : ' ';
        const int confidence = letter >= 'A' && letter <= 'Z' ? engine.MeanTextConf() : -1;
        delete[] text;
        engine.End();
        malloc_trim(0);
        if (i == 0 || confidence > bestConfidence) {
            best = letter;
            bestConfidence = confidence;
        }
    }
    return best;
}

char readAsBefore(QtOcrWidget *canvas)
{
    canvas->grab().toImage().save(QStringLiteral("QtOcrWidget.png"));
    const InkNormalizer ink(canvas->strokes());
    const bool line = ink.isSingleVerticalLine();
    const char read = readCapitalsOnly(ink, line || ink.isBlank() ? 1 : CapitalPrintHeights.size());
    return line ? 'I' : read;
}

// Today's recognizer, before the strokes were read: the engine alone, each
// print size as a page in turn and then the ink as one word and one letter,
// until it was sure; the letter it was surest of won.
namespace Today {

const int SureConfidence = 50;

int sureness(const Ocr &ocr)
{
    const char c = ocr.FirstChar();
    if (c < 'A' || c > 'Z')
        return -1;
    const QString letters = ocr.letters();
    const bool doubtful = letters.size() > 1 || letters == QLatin1String("l");
    return doubtful ? std::min(ocr.confidence(), SureConfidence - 1) : ocr.confidence();
}

char readInk(const InkNormalizer &ink, const QVector<double> &letterHeights)
{
    QVector<QPair<double, Ocr::Layout>> ways;
    for (const double letterHeight : letterHeights)
        ways.append({ letterHeight, Ocr::Layout::Page });
    if (letterHeights.size() > 1) {
        ways.append({ letterHeights.first(), Ocr::Layout::Word });
        ways.append({ letterHeights.first(), Ocr::Layout::Letter });
    }
    char best = ' ';
    int bestConfidence = -1;
    for (int i = 0; i < ways.size() && bestConfidence < SureConfidence; ++i) {
        Ocr ocr;
        const QImage picture = ink.picture(ways.at(i).first);
        ocr.Analyze(picture.constBits(), picture.depth() / 8, picture.bytesPerLine(), 0, 0,
                    picture.width(), picture.height(), ways.at(i).second);
        const int confidence = sureness(ocr);
        if (i == 0 || confidence > bestConfidence) {
            best = ocr.FirstChar();
            bestConfidence = confidence;
        }
    }
    return best;
}

char getChar(QtOcrWidget *canvas)
{
    SafeFile::save(canvas->grab().toImage(), "QtOcrWidget.png");
    const InkNormalizer ink(canvas->strokes());
    QVector<double> letterHeights = InkNormalizer::printHeights();
    const bool line = ink.isSingleVerticalLine() && ink.isUnbroken();
    if (line || ink.isBlank())
        letterHeights.resize(1);
    const char read = readInk(ink, letterHeights);
    return line ? 'I' : read;
}

} // namespace Today

QtOcrWidget *openCanvas(QtWriteDialog &controller)
{
    Ocr::m_data_path = QCoreApplication::arguments().first().toStdString();
    const Layers layers;
    QMetaObject::invokeMethod(&controller, "show_input_layer");
    if (!waitFor([&] { return exposed(layers.input); }))
        return nullptr;
    // The window manager puts the layer full screen after it is first shown.
    const QSize screen = layers.input->screen()->geometry().size();
    if (!waitFor([&] { return layers.input->frameGeometry().size() == screen; }))
        std::cerr << "zintarobench: the input layer was not full screen\n";
    return layers.input->findChild<QtOcrWidget *>(QStringLiteral("ocr_widget"));
}

QVector<LetterTraces::Trace> letterSet(QSize canvas, int perLetter, const char *seed,
                                       const QStringList &fontFiles)
{
    const LetterTraces generator(fontFiles);
    for (const QString &family : generator.missingFamilies())
        std::cerr << "zintarobench: cannot read the font " << qPrintable(family) << '\n';
    return generator.generate(canvas, perLetter, QByteArray(seed).toUInt());
}

struct Reading
{
    char letter = ' ';
    double ms = 0;
    char second = ' '; // the close second shown, if any
};

Reading timed(const std::function<char()> &read)
{
    QElapsedTimer clock;
    clock.start();
    const char letter = read();
    return { letter, clock.nsecsElapsed() / 1e6 };
}

// Through getChar, with the close second it leaves.
Reading timedNow(QtOcrWidget *canvas)
{
    Reading reading = timed([canvas] { return canvas->getChar(); });
    reading.second = canvas->runnerUp();
    return reading;
}

// Counted per letter as traced: 'A' for a capital, 'a' for a small one.
struct Tally
{
    QMap<char, int> total;
    QMap<char, int> right;
    QMap<char, int> listed; // the best or the close second
    QMap<QByteArray, int> confusions;
    int shown = 0; // traces with a close second
    int noneCapitals = 0;
    int noneSmall = 0;
    QVector<double> ms;

    void add(char traced, const Reading &reading)
    {
        const bool small = traced >= 'a';
        const char meant = small ? char(traced - 'a' + 'A') : traced;
        ++total[traced];
        right[traced] += reading.letter == meant;
        listed[traced] += reading.letter == meant || reading.second == meant;
        shown += reading.second != ' ';
        if (reading.letter != meant)
            ++confusions[QByteArray(1, traced) + '_'
                         + (reading.letter > ' ' ? reading.letter : '?')];
        const bool none = reading.letter < 'A' || reading.letter > 'Z';
        (small ? noneSmall : noneCapitals) += none;
        ms << reading.ms;
    }

    void add(const LetterTraces::Trace &trace, const Reading &reading)
    {
        add(trace.small ? char(trace.letter - 'A' + 'a') : trace.letter, reading);
    }
};

void printTally(const QByteArray &path, const Tally &tally)
{
    for (auto it = tally.total.cbegin(); it != tally.total.cend(); ++it) {
        report(QByteArray("letter_") + it.key() + '_' + path, tally.right.value(it.key()));
        report(QByteArray("listed_") + it.key() + '_' + path, tally.listed.value(it.key()));
    }
    for (auto it = tally.confusions.cbegin(); it != tally.confusions.cend(); ++it)
        report(QByteArray("confusion_") + it.key() + '_' + path, it.value());
    report(QByteArray("shown_") + path, tally.shown);
    report(QByteArray("none_capitals_") + path, tally.noneCapitals);
    report(QByteArray("none_small_") + path, tally.noneSmall);
    printMedian(QByteArray("ms_") + path, tally.ms);
    printPercentile(QByteArray("ms90_") + path, tally.ms, 90);
}

// The canvas, its size reported with the letters read on it.
QtOcrWidget *openMeasuredCanvas(QtWriteDialog &controller)
{
    QtOcrWidget *canvas = openCanvas(controller);
    if (canvas) {
        report("canvas_width", canvas->width());
        report("canvas_height", canvas->height());
    }
    return canvas;
}

// Alternates which path reads first, so that neither always runs warmer.
int letters(int perLetter, const char *seed, const QStringList &fontFiles)
{
    QtWriteDialog controller;
    QtOcrWidget *canvas = openMeasuredCanvas(controller);
    if (!canvas)
        return 1;
    Tally before;
    Tally now;
    const QVector<LetterTraces::Trace> traces =
            letterSet(canvas->size(), perLetter, seed, fontFiles);
    for (int i = 0; i < traces.size(); ++i) {
        const LetterTraces::Trace &trace = traces.at(i);
        canvas->clear();
        Strokes::draw(canvas, trace.strokes);
        Reading first = timed([&] { return i % 2 ? canvas->getChar() : readAsBefore(canvas); });
        Reading second = timed([&] { return i % 2 ? readAsBefore(canvas) : canvas->getChar(); });
        if (i % 2)
            std::swap(first, second);
        before.add(trace, first);
        now.add(trace, second);
        if (second.letter != trace.letter)
            std::cerr << "miss: " << (trace.small ? "small " : "") << trace.letter << " as '"
                      << second.letter << "' " << qPrintable(trace.family) << ' ' << i << '\n';
    }
    for (auto it = before.total.cbegin(); it != before.total.cend(); ++it)
        report(QByteArray("letter_") + it.key() + "_total", it.value());
    printTally("before", before);
    printTally("now", now);
    return 0;
}

int memory(int count, const char *seed, bool asToday, const QStringList &fontFiles)
{
    QtWriteDialog controller;
    QtOcrWidget *canvas = openCanvas(controller);
    if (!canvas)
        return 1;
    const QVector<LetterTraces::Trace> traces = letterSet(canvas->size(), 1, seed, fontFiles);
    if (traces.isEmpty())
        return 1;
    const auto readLetter = [&](int i) {
        canvas->clear();
        Strokes::draw(canvas, traces.at(i % traces.size()).strokes);
        if (asToday)
            Today::getChar(canvas);
        else
            canvas->getChar();
    };
    const qint64 pid = QCoreApplication::applicationPid();
    report("letters_rss_before_kb", ProcessStat::residentKilobytes(pid));
    readLetter(0);
    report("letters_rss_first_kb", ProcessStat::residentKilobytes(pid));
    for (int i = 1; i <= count; ++i)
        readLetter(i);
    report("letters_rss_after_kb", ProcessStat::residentKilobytes(pid));
    return 0;
}

// --- Real hands -------------------------------------------------------------

// The same number of traces of every letter, capital and small, of the
// writers the recognizer was measured on only, picked by the seed.
QVector<UnipenLetters::Letter> handSample(const QVector<UnipenLetters::Letter> &letters,
                                          int perLetter, QRandomGenerator &random)
{
    QMap<char, QVector<int>> byLabel;
    for (int i = 0; i < letters.size(); ++i)
        byLabel[letters.at(i).label] << i;
    QVector<UnipenLetters::Letter> sample;
    for (QVector<int> &indices : byLabel) {
        for (int i = indices.size() - 1; i > 0; --i)
            std::swap(indices[i], indices[int(random.bounded(i + 1))]);
        for (int k = 0; k < std::min(perLetter, int(indices.size())); ++k)
            sample << letters.at(indices.at(k));
    }
    return sample;
}

void drawFitted(QtOcrWidget *canvas, const UnipenLetters::Letter &letter, QRandomGenerator &random)
{
    canvas->clear();
    Strokes::draw(canvas, UnipenLetters::fitted(letter, canvas->size(), random));
}

// A tally over all the traces and one over the letters alone, without the
// words and the pieces of letters a few collections cut wrongly.
struct HandTally
{
    Tally all;
    Tally isolated;

    void add(const UnipenLetters::Letter &letter, const Reading &reading)
    {
        all.add(letter.label, reading);
        if (UnipenLetters::isIsolated(letter))
            isolated.add(letter.label, reading);
    }

    // Each of the two, with the suffix of the names it is reported under.
    void forEach(const std::function<void(const QByteArray &, const Tally &)> &use) const
    {
        use(QByteArray(), all);
        use(QByteArrayLiteral("_isolated"), isolated);
    }
};

int countOf(const QMap<char, int> &perLetter)
{
    return std::accumulate(perLetter.cbegin(), perLetter.cend(), 0);
}

// Five traces of each letter by one writer, in one case, confirmed as the
// chooser's tap confirms them; then that writer's later traces, read through
// getChar with them, without them, and as today, in alternation.
void afterFiveConfirmed(QtOcrWidget *canvas, const QVector<UnipenLetters::Letter> &letters,
                        int maxLater, QRandomGenerator &random)
{
    QMap<QString, QVector<const UnipenLetters::Letter *>> hands;
    for (const auto &letter : letters)
        hands[letter.writer + (letter.label >= 'a' ? QStringLiteral("/small") : QString())]
                << &letter;
    struct Later
    {
        const LetterExamples *examples;
        const UnipenLetters::Letter *letter;
    };
    std::vector<std::unique_ptr<LetterExamples>> examples;
    QVector<Later> later;
    for (const auto &hand : qAsConst(hands)) {
        auto confirmed = std::make_unique<LetterExamples>();
        QMap<char, int> seen;
        QVector<Later> mine;
        for (const UnipenLetters::Letter *letter : hand) {
            const char meant = char(std::toupper(letter->label));
            if (seen[meant]++ < 5)
                confirmed->add(meant, UnipenLetters::fitted(*letter, canvas->size(), random));
            else
                mine << Later { confirmed.get(), letter };
        }
        if (mine.size() < 26)
            continue;
        later << mine;
        examples.push_back(std::move(confirmed));
    }
    for (int i = later.size() - 1; i > 0; --i)
        std::swap(later[i], later[int(random.bounded(i + 1))]);
    later.resize(std::min(maxLater, int(later.size())));
    HandTally with;
    HandTally without;
    HandTally today;
    for (int i = 0; i < later.size(); ++i) {
        const UnipenLetters::Letter &letter = *later.at(i).letter;
        drawFitted(canvas, letter, random);
        if (i % 2)
            today.add(letter, timed([&] { return Today::getChar(canvas); }));
        canvas->setExamples(later.at(i).examples);
        with.add(letter, timedNow(canvas));
        canvas->setExamples(nullptr);
        without.add(letter, timedNow(canvas));
        if (i % 2 == 0)
            today.add(letter, timed([&] { return Today::getChar(canvas); }));
    }
    report("five_hands", examples.size());
    with.forEach([](const QByteArray &suffix, const Tally &tally) {
        report("five_later" + suffix, countOf(tally.total));
    });
    for (const auto &[name, tally] : { std::pair<QByteArray, const HandTally &>("five_with", with),
                                       { "five_without", without },
                                       { "five_today", today } })
        tally.forEach([&name = name](const QByteArray &suffix, const Tally &part) {
            report(name + suffix, countOf(part.right));
        });
}

int hands(int perLetter, const char *seed, const QString &folder, int maxLater)
{
    const UnipenLetters data(folder);
    const QVector<UnipenLetters::Letter> test = data.of(UnipenLetters::Split::Test);
    if (test.isEmpty()) {
        std::cerr << "zintarobench: no UNIPEN letters under " << qPrintable(folder) << '\n';
        return 1;
    }
    QtWriteDialog controller;
    QtOcrWidget *canvas = openMeasuredCanvas(controller);
    if (!canvas)
        return 1;
    QRandomGenerator random(QByteArray(seed).toUInt());
    const QVector<UnipenLetters::Letter> sample = handSample(test, perLetter, random);
    HandTally today;
    HandTally now;
    for (int i = 0; i < sample.size(); ++i) {
        drawFitted(canvas, sample.at(i), random);
        if (i % 2)
            today.add(sample.at(i), timed([&] { return Today::getChar(canvas); }));
        now.add(sample.at(i), timedNow(canvas));
        if (i % 2 == 0)
            today.add(sample.at(i), timed([&] { return Today::getChar(canvas); }));
    }
    now.forEach([](const QByteArray &suffix, const Tally &tally) {
        for (auto it = tally.total.cbegin(); it != tally.total.cend(); ++it)
            report(QByteArray("letter_") + it.key() + "_total" + suffix, it.value());
        printTally("now" + suffix, tally);
    });
    today.forEach([](const QByteArray &suffix, const Tally &tally) {
        printTally("before" + suffix, tally);
    });
    if (maxLater > 0)
        afterFiveConfirmed(canvas, test, maxLater, random);
    return 0;
}

bool writeDesktopFile(const QString &path, const QString &name)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write("[Desktop Entry]\nType=Application\nExec=/bin/true\nName=" + name.toUtf8()
                          + '\n')
            > 0;
}

QStringList desktopFiles(const QString &folder, int count)
{
    QStringList files = QDir(folder).entryList({ QStringLiteral("*.desktop") }, QDir::Files);
    files = files.mid(0, count);
    for (QString &file : files)
        file = folder + QLatin1Char('/') + file;
    return files;
}

// The catalogue as the chooser keeps it, rebuilt after a burst, next to a
// build from nothing, as every start had to make and as any refresh would
// without what earlier builds read. Alternated, medians.
void timeRebuildAfterBurst(const QStringList &burst, int rounds)
{
    DesktopFileCache desktop_files;
    VCardContactStore contacts;
    ApplicationList warm(desktop_files, contacts);
    QVector<double> rebuilt;
    QVector<double> fresh;
    for (int round = 0; round < rounds; ++round) {
        for (const QString &path : burst)
            writeDesktopFile(path, QStringLiteral("Round %1").arg(round));
        QElapsedTimer clock;
        clock.start();
        const ApplicationList again(desktop_files, contacts);
        rebuilt << clock.nsecsElapsed() / 1e6;
        clock.start();
        const ApplicationList scratch;
        fresh << clock.nsecsElapsed() / 1e6;
    }
    printMedian("burst_rebuild_ms", rebuilt);
    printMedian("full_build_ms", fresh);
}

// From a desktop file written to the chooser's rows showing it, with the
// chooser off screen as it is between uses; then a burst of rewritten files:
// how many rebuilds it costs and when its last file shows.
int follow(const QString &folder, int burstSize, int repetitions)
{
    Catalogue catalogue;
    QtSelectApplicationDialog chooser(catalogue);
    auto *rows = chooser.findChild<QListWidget *>(QStringLiteral("listWidget"));
    // The chooser takes the catalogue's newest build when it is narrowed.
    const auto shows = [&chooser, rows](const QString &name) {
        chooser.filter_by_letter(' ');
        return !rows->findItems(name, Qt::MatchExactly).isEmpty();
    };
    int rebuilds = 0;
    QObject::connect(&catalogue, &Catalogue::rebuilt, [&rebuilds] { ++rebuilds; });
    QVector<double> added;
    for (int i = 0; i < repetitions; ++i) {
        const QString name = QStringLiteral("Added %1").arg(i);
        QElapsedTimer clock;
        clock.start();
        if (!writeDesktopFile(folder + QStringLiteral("/added%1.desktop").arg(i), name)
            || !waitFor([&] { return shows(name); }))
            return 1;
        added << clock.nsecsElapsed() / 1e6;
    }
    printMedian("added_to_chooser_ms", added);

    const QStringList burst = desktopFiles(folder, burstSize);
    const int before = rebuilds;
    QElapsedTimer clock;
    clock.start();
    for (const QString &path : burst)
        writeDesktopFile(path, QStringLiteral("Burst"));
    const double written = clock.nsecsElapsed() / 1e6;
    if (!waitFor([&] {
            chooser.filter_by_letter(' ');
            return rows->findItems(QStringLiteral("Burst"), Qt::MatchExactly).size()
                    == burst.size();
        }))
        return 1;
    report("burst_files", burst.size());
    report("burst_written_ms", written);
    report("burst_to_chooser_ms", clock.nsecsElapsed() / 1e6);
    // Anything still to come would come within the longest wait.
    waitFor([] { return false; }, CatalogueWatcher::LongestWaitMs * 2);
    report("burst_rebuilds", rebuilds - before);
    timeRebuildAfterBurst(burst, repetitions);
    return 0;
}

// --- Light at rest, quick to open -------------------------------------------

void reportResidentSet(const QByteArray &when)
{
    for (const char *field : { "VmRSS", "RssAnon", "RssFile" })
        report(when + '_' + QByteArray(field).toLower() + "_kb",
               ProcessStat::statusKilobytes(QCoreApplication::applicationPid(), field));
}

// Notes when each poll of the accelerometer begins and which poll showed the
// layer: the reading that shook the phone is taken within that poll.
class ShakeClock : public QObject
{
public:
    explicit ShakeClock(QWidget *layer) : m_layer(layer)
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Timer) {
            const auto *timer = qobject_cast<QTimer *>(watched);
            if (timer && timer->interval() == Accelerometer::POLL_INTERVAL_MS)
                m_poll_ns = m_clock.nsecsElapsed();
        } else if (event->type() == QEvent::Show && watched == m_layer) {
            m_shake_ns = m_poll_ns;
        }
        return false;
    }

    double sinceShakeMs() const { return (m_clock.nsecsElapsed() - m_shake_ns) / 1e6; }

private:
    QWidget *m_layer;
    QElapsedTimer m_clock;
    qint64 m_poll_ns = 0;
    qint64 m_shake_ns = 0;
};

// A swing across the dead band from the last reading; the next shake swings back.
double shakeOpenMs(const Layers &layers, const ShakeClock &clock, int swing)
{
    if (!writeReading(swing) || !waitFor([&] { return exposed(layers.input); }))
        return -1;
    return clock.sinceShakeMs();
}

bool launchFromLayer(const Layers &layers, const std::string &command)
{
    Strokes::draw(layers.input->findChild<QWidget *>(QStringLiteral("ocr_widget")),
                  Strokes::letter('L'));
    layers.input->findChild<QPushButton *>(QStringLiteral("button_done"))->click();
    if (!waitFor([&] { return exposed(layers.chooser); }))
        return false;
    emit layers.chooser->startApplication(QStringLiteral("Launched"), command);
    const bool rested = waitFor([&] { return !exposed(layers.chooser); });
    // What the program gives back at rest, it gives back once the loop turns.
    QCoreApplication::processEvents();
    return rested;
}

int light(int count, const std::string &command)
{
    QtWriteDialog controller;
    Ocr::m_data_path = QCoreApplication::arguments().first().toStdString();
    const Layers layers;
    const ShakeClock clock(layers.input);
    int swing = -2000;
    // The phone held on one side before the first shake, as read by two polls.
    if (!writeReading(swing))
        return 1;
    QTest::qWait(4 * Accelerometer::POLL_INTERVAL_MS);
    reportResidentSet("rest");
    QVector<double> openings;
    for (int i = 0; i < count; ++i) {
        swing = -swing;
        openings << shakeOpenMs(layers, clock, swing);
        if (openings.last() < 0)
            return 1;
        if (i == 0)
            reportResidentSet("layer");
        if (!launchFromLayer(layers, command))
            return 1;
        if (i == 0)
            reportResidentSet("launch");
    }
    reportResidentSet("launches");
    report("launch_count", count);
    report("open_first_ms", openings.first());
    printMedian("open_median_ms", openings);
    printPercentile("open_p95_ms", openings, 95);
    const QStringList libraries = OpenGlStack::mappedLibraries(QCoreApplication::applicationPid());
    report("gl_library_count", libraries.size());
    for (const QString &library : libraries)
        std::cout << "bench: gl_library " << qPrintable(library) << std::endl;
    return 0;
}

// --- Contacts from the desktop's contact store ---------------------------------

// A contact written as any client of the store writes one: the built-in
// address book opened through the factory, the card created in it.
bool addToStore(const QString &name, const QString &number)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage open = QDBusMessage::createMethodCall(
            QStringLiteral("org.gnome.evolution.dataserver.AddressBook10"),
            QStringLiteral("/org/gnome/evolution/dataserver/AddressBookFactory"),
            QStringLiteral("org.gnome.evolution.dataserver.AddressBookFactory"),
            QStringLiteral("OpenAddressBook"));
    open << QStringLiteral("system-address-book");
    const QDBusMessage opened = bus.call(open);
    if (opened.signature() != QLatin1String("ss"))
        return false;
    const QString path = opened.arguments().at(0).toString();
    const QString service = opened.arguments().at(1).toString();
    const QString book = QStringLiteral("org.gnome.evolution.dataserver.AddressBook");
    if (bus.call(QDBusMessage::createMethodCall(service, path, book, QStringLiteral("Open"))).type()
        != QDBusMessage::ReplyMessage)
        return false;
    QDBusMessage create =
            QDBusMessage::createMethodCall(service, path, book, QStringLiteral("CreateContacts"));
    create << QStringList { QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:%1\r\nTEL:%2\r\n"
                                           "END:VCARD")
                                    .arg(name, number) }
           << 0u;
    return bus.call(create).type() == QDBusMessage::ReplyMessage;
}

int contacts(int count, int added)
{
    QElapsedTimer clock;
    clock.start();
    QtWriteDialog controller;
    report("controller_ms", clock.nsecsElapsed() / 1e6);
    auto *chooser = topLevel<QtSelectApplicationDialog>();
    auto *rows = chooser->findChild<QListWidget *>(QStringLiteral("listWidget"));
    // The chooser takes the catalogue's newest build when it is narrowed.
    const auto listed = [chooser, rows] {
        chooser->filter_by_letter(' ');
        return rows->count();
    };
    if (!waitFor([&] { return listed() >= count; }, 120000))
        return 1;
    report("contacts_listed_ms", clock.nsecsElapsed() / 1e6);
    QVector<double> times;
    for (int i = 0; i < added; ++i) {
        // The store keeps what earlier runs added: every name is new.
        const QString name = QStringLiteral("Added Contact %1-%2")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(i);
        clock.start();
        if (!addToStore(name, QStringLiteral("+44 20 7946 9%1").arg(i, 3, 10, QLatin1Char('0')))
            || !waitFor([&] {
                   chooser->filter_by_letter(' ');
                   return !rows->findItems(name, Qt::MatchExactly).isEmpty();
               }))
            return 1;
        times << clock.nsecsElapsed() / 1e6;
    }
    if (!times.isEmpty())
        printMedian("store_added_to_chooser_ms", times);
    return 0;
}

QStringList arguments(int argc, char *argv[], int first)
{
    QStringList list;
    for (int i = first; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

} // namespace

int main(int argc, char *argv[])
{
    const QByteArray mode = argc > 2 ? argv[1] : "";
    if (mode == "resident" && argc == 4) {
        QCoreApplication application(argc, argv);
        return resident(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    }
    if (mode == "activation" && argc == 4) {
        QCoreApplication application(argc, argv);
        return ActivationBench::waysIn(QByteArray(argv[2]).toInt(),
                                       QString::fromLocal8Bit(argv[3]));
    }
    if (mode == "ready" && argc == 3) {
        QCoreApplication application(argc, argv);
        return ActivationBench::ready(QString::fromLocal8Bit(argv[2]));
    }
    if (mode == "rebuild-shakes" && argc == 4) {
        QCoreApplication application(argc, argv);
        return ActivationBench::shakesDuringRebuilds(QByteArray(argv[2]).toInt(),
                                                     QString::fromLocal8Bit(argv[3]));
    }
    RasterOnly rasterOnly;
    QApplication application(argc, argv);
    rasterOnly.watch(application);
    installLookAndFeel(application);
    if (mode == "done" && argc == 3)
        return done(QByteArray(argv[2]).toInt(), argv[0]);
    if (mode == "launches" && argc == 4)
        return launches(QByteArray(argv[2]).toInt(), argv[3]);
    if (mode == "letters" && argc > 4)
        return letters(QByteArray(argv[2]).toInt(), argv[3], arguments(argc, argv, 4));
    if (mode == "memory" && argc > 5)
        return memory(QByteArray(argv[2]).toInt(), argv[3], QByteArray(argv[4]) == "today",
                      arguments(argc, argv, 5));
    if (mode == "hands" && argc == 6)
        return hands(QByteArray(argv[2]).toInt(), argv[3], QString::fromLocal8Bit(argv[4]),
                     QByteArray(argv[5]).toInt());
    if (mode == "follow" && argc == 5)
        return follow(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt(),
                      QByteArray(argv[4]).toInt());
    if (mode == "light" && argc == 4)
        return light(QByteArray(argv[2]).toInt(), argv[3]);
    if (mode == "first-chooser" && argc == 3)
        return ActivationBench::firstChooser(argv[2][0]);
    if (mode == "contacts" && argc == 4)
        return contacts(QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    std::fprintf(stderr,
                 "usage: zintarobench resident IDLE_SECONDS PROGRAM | done REPETITIONS "
                 "| launches COUNT COMMAND | letters PER_LETTER SEED FONT_FILE... "
                 "| memory COUNT SEED today|now FONT_FILE... "
                 "| hands PER_LETTER SEED UNIPEN_FOLDER LATER | follow FOLDER BURST REPETITIONS "
                 "| light LAUNCHES COMMAND | activation ROUNDS PROGRAM | ready PROGRAM "
                 "| rebuild-shakes ROUNDS PROGRAM | first-chooser LETTER "
                 "| contacts COUNT ADDED\n");
    return 2;
}
