/*
 * Checks Ocr both in this process and in child processes. Letters painted with QPainter go through
 * Analyze and are read back with FirstChar, while calls that must end the process run as named
 * child cases. The parent judges such a child by its exit status and by the first line of
 * assert_out.txt in the shared working directory. Both that report and the static Ocr::m_data_path
 * outlive a single test, so init() restores them before each one.
 */
#include "testmain.h"

#include "input/ocr.h"

#include <QPainter>

#include <cstdlib>

// Layout is used as a test data column, which needs its type known to Qt's meta-object system.
Q_DECLARE_METATYPE(Ocr::Layout)

namespace {

// Room for 4 rows of 4 pixels at 4 bytes each: 16 bytes a row, 64 in all, matching the 4 and 16
// that analyzeSomePixels() passes on.
const unsigned char SomePixels[4 * 4 * 4] = {};

void useProgramPath()
{
    // The path names the executable itself, not its folder. A child case is a new process, so it
    // has to set this again before it analyzes anything.
    Ocr::m_data_path = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

void analyzeSomePixels(int width, int height)
{
    Ocr().Analyze(SomePixels, 4, 16, 0, 0, width, height);
}

QImage letterT()
{
    QImage image(200, 150, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::black, 10));
    painter.drawLine(50, 30, 150, 30);
    painter.drawLine(100, 30, 100, 120);
    return image;
}

char recognise(const QImage &image, Ocr::Layout layout = Ocr::Layout::Page)
{
    Ocr ocr;
    // The pixel size comes from the depth: 32, 24 or 8 bits give 4, 3 or 1 bytes. The row length
    // is asked of the image because QImage pads rows to a multiple of 4 bytes, so width times
    // pixel size can fall short of it.
    ocr.Analyze(image.bits(), image.depth() / 8, image.bytesPerLine(), 0, 0, image.width(),
                image.height(), layout);
    return ocr.FirstChar();
}

const ChildCase::Table Children = {
    { "null-image",
      [] {
          useProgramPath();
          // Size and data path are valid here, so the null pointer is the one thing left to fail.
          Ocr().Analyze(nullptr, 4, 16, 0, 0, 4, 4);
      } },
    { "empty-data-path",
      [] {
          // Clearing the path affects the child alone; the parent keeps its own copy of the static
          // member.
          Ocr::m_data_path.clear();
          analyzeSomePixels(4, 4);
      } },
    { "zero-width",
      [] {
          useProgramPath();
          analyzeSomePixels(0, 4);
      } },
    { "zero-height",
      [] {
          useProgramPath();
          analyzeSomePixels(4, 0);
      } },
    { "negative-height",
      [] {
          useProgramPath();
          analyzeSomePixels(4, -1);
      } },
    // Tells the parent what was read through the exit status.
    { "recognise-t",
      [] {
          useProgramPath();
          // 'T' is 84, which fits the eight bits of an exit status, so the parent can compare it
          // directly.
          std::exit(recognise(letterT()));
      } },
};

// Starts any executable path as a child case, which lets a test run this same program under
// another name or from another folder. The case name travels in the environment and the argument
// list stays empty.
ChildCase::Result runProgram(const QString &program, const QString &caseName)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildCase::EnvName, caseName);
    child.setProcessEnvironment(environment);
    // The report has a relative name, so the child must share the parent's working directory for
    // assertReportFirstLine() to find it.
    child.setWorkingDirectory(QDir::currentPath());
    child.start(program, QStringList());
    child.waitForFinished(60000);
    ChildCase::Result result;
    result.crashed = child.exitStatus() == QProcess::CrashExit;
    result.exitCode = child.exitCode();
    return result;
}

// Gives a null string when there is no report, so the caller's comparison fails with a readable
// message. Trimming drops the line end.
QString assertReportFirstLine()
{
    QFile report(QStringLiteral("assert_out.txt"));
    if (!report.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromLocal8Bit(report.readLine()).trimmed();
}

} // namespace

class TestOcr : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void freshObjectGivesSpace();
    void readsEveryPixelSize_data();
    void readsEveryPixelSize();
    void eachAnalysisReplacesTheTextAndConfidence();
    void languageDataSitsInTessdataFolder();
    void toForwardSlashes_data();
    void toForwardSlashes();
    void failedCheckEndsProcess_data();
    void failedCheckEndsProcess();
    void findsDataThroughRelativeSymlink();
    void missingLanguageDataFailsInit();
};

void TestOcr::init()
{
    useProgramPath();
    // Without this, a report left by an earlier data row could pass for the one the current row
    // expects.
    QFile::remove(QStringLiteral("assert_out.txt"));
}

void TestOcr::freshObjectGivesSpace()
{
    QCOMPARE(Ocr().FirstChar(), ' ');
}

// Each layout, as a page, one word or one letter, reads what it is handed.
void TestOcr::readsEveryPixelSize_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::addColumn<Ocr::Layout>("layout");
    QTest::newRow("4 bytes") << QImage::Format_RGB32 << Ocr::Layout::Page;
    QTest::newRow("3 bytes") << QImage::Format_RGB888 << Ocr::Layout::Page;
    QTest::newRow("1 byte") << QImage::Format_Grayscale8 << Ocr::Layout::Page;
    QTest::newRow("4 bytes, one word") << QImage::Format_RGB32 << Ocr::Layout::Word;
    QTest::newRow("1 byte, one word") << QImage::Format_Grayscale8 << Ocr::Layout::Word;
    QTest::newRow("4 bytes, one letter") << QImage::Format_RGB32 << Ocr::Layout::Letter;
    QTest::newRow("1 byte, one letter") << QImage::Format_Grayscale8 << Ocr::Layout::Letter;
}

void TestOcr::readsEveryPixelSize()
{
    QFETCH(QImage::Format, format);
    QFETCH(Ocr::Layout, layout);
    QCOMPARE(recognise(letterT().convertToFormat(format), layout), 'T');
}

void TestOcr::eachAnalysisReplacesTheTextAndConfidence()
{
    const QImage letter = letterT();
    QImage blank(letter.size(), QImage::Format_RGB32);
    blank.fill(Qt::white);

    // One object does both analyses on purpose: a 'T' or a confidence left over from the first
    // would show up in the second.
    Ocr ocr;
    ocr.Analyze(letter.bits(), 4, letter.bytesPerLine(), 0, 0, letter.width(), letter.height());
    QCOMPARE(ocr.FirstChar(), 'T');
    QVERIFY2(ocr.confidence() >= 50, qPrintable(QString::number(ocr.confidence())));
    ocr.Analyze(blank.bits(), 4, blank.bytesPerLine(), 0, 0, blank.width(), blank.height());
    QCOMPARE(ocr.FirstChar(), ' ');
    QCOMPARE(ocr.confidence(), 0);
}

void TestOcr::languageDataSitsInTessdataFolder()
{
    const QString folder = Ocr::tessdataFolder();
    // fileName() is empty for a path that ends in a slash, so this also demands a folder name
    // without one.
    QCOMPARE(QFileInfo(folder).fileName(), QStringLiteral("tessdata"));
    QCOMPARE(QFileInfo(folder).dir().path(), QCoreApplication::applicationDirPath());
    QVERIFY(QFile::exists(folder + QStringLiteral("/eng.traineddata")));
}

void TestOcr::toForwardSlashes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("backslashes") << "C:\\apps\\zintaro.exe"
                                 << "C:/apps/zintaro.exe";
    QTest::newRow("unchanged") << "/opt/zintaro/zintaro"
                               << "/opt/zintaro/zintaro";
    // After C++ escaping the input is a, two backslashes, b/c and one backslash. Each backslash
    // becomes its own slash, so the pair turns into two slashes and is not merged.
    QTest::newRow("mixed and doubled") << "a\\\\b/c\\"
                                       << "a//b/c/";
    QTest::newRow("empty") << ""
                           << "";
}

void TestOcr::toForwardSlashes()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(Ocr::to_forward_slashes(path.toStdString())), expected);
}

void TestOcr::failedCheckEndsProcess_data()
{
    QTest::addColumn<QString>("caseName");
    QTest::addColumn<QString>("condition");

    // The condition is compared as text, quotes included, with %1 filled in by the name of the
    // dimension that fails.
    const QString screenshot = QStringLiteral("%1 > 0 && \"Assume screenshot worked\"");
    QTest::newRow("null image") << "null-image"
                                << "image_data";
    QTest::newRow("empty data path")
            << "empty-data-path"
            << "!m_data_path.empty() && \"Must set argv[0] as the data path\"";
    QTest::newRow("zero width") << "zero-width" << screenshot.arg("width");
    QTest::newRow("zero height") << "zero-height" << screenshot.arg("height");
    QTest::newRow("negative height") << "negative-height" << screenshot.arg("height");
}

void TestOcr::failedCheckEndsProcess()
{
    QFETCH(QString, caseName);
    QFETCH(QString, condition);

    const ChildCase::Result result = ChildCase::run(caseName, QDir::currentPath());

    QVERIFY(!result.crashed);
    // POSIX hands the parent only the low eight bits of an exit status: 1234 - 4 * 256 = 210.
    QCOMPARE(result.exitCode, 1234 % 256);
    QCOMPARE(assertReportFirstLine(), QStringLiteral("ERROR!! Assertion %1 failed").arg(condition));
}

// The engine is handed the data folder beside the real executable, however
// the program was started.
void TestOcr::findsDataThroughRelativeSymlink()
{
    QVERIFY(QFile::link(QCoreApplication::applicationFilePath(), QStringLiteral("linked-program")));

    // The leading "./" makes this a path, so the link is not searched for in PATH.
    const ChildCase::Result result = runProgram(QStringLiteral("./linked-program"), "recognise-t");

    QVERIFY(!result.crashed);
    QCOMPARE(result.exitCode, int('T'));
}

void TestOcr::missingLanguageDataFailsInit()
{
    // The folder gets the program but no tessdata beside it. It takes a copy, since a link would
    // lead back to the real executable and its data. QFile::copy() refuses to overwrite, so the
    // working directory must not hold an earlier copy.
    QVERIFY(QDir().mkpath(QStringLiteral("bare")));
    const QString copy = QDir::current().absoluteFilePath(QStringLiteral("bare/program"));
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), copy));

    const ChildCase::Result result = runProgram(copy, "recognise-t");

    QCOMPARE(result.exitCode, 1234 % 256);
    QCOMPARE(assertReportFirstLine(), QStringLiteral("ERROR!! Assertion success == 0 failed"));
}

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestOcr, Children)
#include "tst_ocr.moc"
