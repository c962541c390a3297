/*
 * Lets the resident program, a drawing widget and two ending child processes write files in a
 * temporary folder where each name is already taken. The data functions make rows of a file name
 * and a kind of plant, and plantRow() turns the current row into a PlantedFile. A test plants
 * first, then triggers the write, then asks verifyLeftAlone(). init() has to run before that,
 * since it makes the folder that the plant and the writer share and enters it.
 */
#include "app/startup.h"
#include "common/diagnostics.h"
#include "input/ocr.h"
#include "input/qtocrwidget.h"

#include "plantedfile.h"
#include "residentlauncher.h"
#include "testfiles.h"
#include "testmain.h"
#include "virtualdisplay.h"

#include <cstdlib>
#include <memory>
#include <stdexcept>

// A link, a file of another owner or a FIFO in the working folder under the
// name of each file the program writes: the link's target and the other
// owner's file stay as they were, nothing waits on the FIFO, and the program
// goes on.

namespace {

constexpr int Deadline = 60000;
// Counted in the unit of residentKilobytes(): 512 * 1024 is 524288 kilobytes, or 512 MiB.
constexpr qint64 MaxResidentKilobytes = 512 * 1024;

// Both bodies end their process, so they run as children; reportFiles() picks one by its name from
// the "child" column.
const ChildCase::Table children = {
    { QStringLiteral("assert"),
      [] {
          // The sum is 2, so the assertion fails and the child ends with the assertion's exit
          // status.
          ASSERT(1 + 1 == 3);
      } },
    { QStringLiteral("throw"),
      [] {
          // The exception leaves the lambda before it returns a number; what runProtected() makes
          // of it becomes the exit status, and reportFiles() expects 1.
          std::exit(runProtected([]() -> int { throw std::runtime_error("lost"); }));
      } },
};

// Gives a file four rows, or five where a file of another owner can be planted. The file name is
// part of the row name, so calls for several files in one table stay distinct.
void addKinds(const char *name)
{
    QTest::newRow(qPrintable(QStringLiteral("%1, link").arg(QLatin1String(name))))
            << QString::fromLatin1(name) << PlantedFile::Link;
    QTest::newRow(qPrintable(QStringLiteral("%1, hard link").arg(QLatin1String(name))))
            << QString::fromLatin1(name) << PlantedFile::HardLink;
    if (PlantedFile::canPlantOtherOwner())
        QTest::newRow(qPrintable(QStringLiteral("%1, other owner").arg(QLatin1String(name))))
                << QString::fromLatin1(name) << PlantedFile::OtherOwner;
    QTest::newRow(qPrintable(QStringLiteral("%1, FIFO").arg(QLatin1String(name))))
            << QString::fromLatin1(name) << PlantedFile::Fifo;
    QTest::newRow(qPrintable(QStringLiteral("%1, FIFO with reader").arg(QLatin1String(name))))
            << QString::fromLatin1(name) << PlantedFile::FifoWithReader;
}

// Has to run before the first row is added; the column names are those plantRow() fetches.
void addColumns()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<PlantedFile::Kind>("kind");
}

} // namespace

class TestPlantedFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void programStaysResident_data();
    void programStaysResident();
    void drawingSnapshot_data();
    void drawingSnapshot();
    void reportFiles_data();
    void reportFiles();

private:
    QDir work() const { return QDir(m_work->path()); }
    std::unique_ptr<PlantedFile> plantRow() const;

    // Null until init() has run, so work() must not be called earlier.
    std::unique_ptr<QTemporaryDir> m_work;
    // Started once and shared by the rows; launched programs are given its name.
    VirtualDisplay m_display;
};

// The picture of the screen needs a screen: the offscreen platform has none.
void TestPlantedFiles::initTestCase()
{
    QVERIFY(m_display.start(QSize(320, 200), Deadline));
    Ocr::m_data_path = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

void TestPlantedFiles::init()
{
    // The new folder is made before the old one is removed, so no row finds files of the row
    // before it.
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir::setCurrent(m_work->path()));
}

// Works only while a data row is current, and needs the columns of addColumns().
std::unique_ptr<PlantedFile> TestPlantedFiles::plantRow() const
{
    QFETCH(QString, name);
    QFETCH(PlantedFile::Kind, kind);
    return std::make_unique<PlantedFile>(work(), name, kind);
}

// Both are written while the program starts: the trace file emptied and
// appended to, the blurred screen saved.
void TestPlantedFiles::programStaysResident_data()
{
    addColumns();
    addKinds(Diagnostics::TraceFileName);
    addKinds("QtOcrInputDialogBackground.png");
}

void TestPlantedFiles::programStaysResident()
{
    const std::unique_ptr<PlantedFile> planted = plantRow();
    QVERIFY(planted->isPlanted());
    // Nothing creates this path, so the launcher's three arguments name a file that is not there.
    const QString none = work().filePath(QStringLiteral("none"));
    ResidentLauncher launcher(none, none, none);
    launcher.useDisplay(m_display.name());
    QVERIFY(launcher.start(work().path()));
    QVERIFY2(launcher.waitUntilResident(), qPrintable(launcher.lastWords()));
    // A reading of zero would pass the upper limit without having measured anything.
    QVERIFY(launcher.residentKilobytes() > 0);
    QVERIFY(launcher.residentKilobytes() < MaxResidentKilobytes);

    planted->verifyLeftAlone();
    // The refusal is reported, and reported once, not at each later write.
    QCOMPARE(launcher.output().count(planted->message()), 1);
}

void TestPlantedFiles::drawingSnapshot_data()
{
    addColumns();
    addKinds("QtOcrWidget.png");
}

void TestPlantedFiles::drawingSnapshot()
{
    const std::unique_ptr<PlantedFile> planted = plantRow();
    QVERIFY(planted->isPlanted());
    QtOcrWidget canvas;
    canvas.resize(400, 250);
    // The letter read does not matter; the call is made for the picture saved on the way, and it
    // has to return even with a FIFO under that name.
    canvas.getChar();
    planted->verifyLeftAlone();
}

void TestPlantedFiles::reportFiles_data()
{
    QTest::addColumn<QString>("child");
    addColumns();
    // Two files by four kinds give eight rows. Each row also names the child whose end writes that
    // file.
    for (const auto &[child, name] : { std::pair("assert", Diagnostics::AssertFileName),
                                       std::pair("throw", Diagnostics::FatalFileName) }) {
        for (const auto &[kind, label] :
             { std::pair(PlantedFile::Link, "link"), std::pair(PlantedFile::HardLink, "hard link"),
               std::pair(PlantedFile::Fifo, "FIFO"),
               std::pair(PlantedFile::FifoWithReader, "FIFO with reader") })
            QTest::newRow(qPrintable(
                    QStringLiteral("%1, %2").arg(QLatin1String(name), QLatin1String(label))))
                    << QString::fromLatin1(child) << QString::fromLatin1(name) << kind;
    }
}

// Both end the process; the exit status still says why.
void TestPlantedFiles::reportFiles()
{
    QFETCH(QString, child);
    const std::unique_ptr<PlantedFile> planted = plantRow();
    QVERIFY(planted->isPlanted());
    const ChildCase::Result result = ChildCase::run(child, work().path());
    // A parent sees just the low eight bits of an exit status, so the constant is reduced the same
    // way: 300 would arrive as 44.
    QCOMPARE(result.exitCode,
             child == QLatin1String("assert") ? Diagnostics::AssertExitStatus % 256 : 1);
    planted->verifyLeftAlone();
}

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestPlantedFiles, children)

#include "tst_plantedfiles.moc"
