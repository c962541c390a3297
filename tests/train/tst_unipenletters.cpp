#include "testfiles.h"
#include "testmain.h"
#include "unipenletters.h"

// The reader of the handwriting data tells the letters from what a
// collection cut wrongly: words given to each of their letters, and pieces
// of letters given the whole letter's name. Neither may count as a letter
// the recognizer should have read.
class TestUnipenLetters : public QObject
{
    Q_OBJECT

private slots:
    void tellsLettersFromWhatWasCutWrongly_data();
    void tellsLettersFromWhatWasCutWrongly();
};

namespace {

// A pen file of one writer, one component a stroke, and the section's file
// that names its segments, laid out as the public copy is.
void writeCopy(const QString &folder, const QVector<QByteArray> &strokes,
               const QVector<QByteArray> &segments)
{
    QByteArray pen = ".WRITER_ID w1\n";
    for (const QByteArray &stroke : strokes)
        pen += ".PEN_DOWN\n" + stroke + ".PEN_UP\n";
    QVERIFY(TestFiles::writeFile(folder + QStringLiteral("/include/xyz/w1.dat"), pen));
    QByteArray section = ".INCLUDE xyz/w1.dat\n";
    for (const QByteArray &segment : segments)
        section += ".SEGMENT CHARACTER " + segment + '\n';
    QVERIFY(TestFiles::writeFile(folder + QStringLiteral("/data/1b/xyz/w1.dat"), section));
}

QByteArray points(std::initializer_list<QPoint> path)
{
    QByteArray lines;
    for (const QPoint &point : path)
        lines += QByteArray::number(point.x()) + ' ' + QByteArray::number(point.y()) + '\n';
    return lines;
}

} // namespace

void TestUnipenLetters::tellsLettersFromWhatWasCutWrongly_data()
{
    QTest::addColumn<QVector<QByteArray>>("strokes");
    QTest::addColumn<QVector<QByteArray>>("segments");
    QTest::addColumn<bool>("piece");
    QTest::addColumn<bool>("isolated");

    const QByteArray upright = points({ { 0, 0 }, { 1, 50 }, { 2, 100 } });
    const QByteArray across = points({ { 0, 100 }, { 60, 100 } });
    const QByteArray bow = points({ { 0, 0 }, { 30, 40 }, { 0, 80 } });
    using Lines = QVector<QByteArray>;
    QTest::newRow("an upright stroke as I")
            << Lines { upright } << Lines { "0 ? \"I\"" } << false << true;
    QTest::newRow("an upright stroke as D, a piece of it")
            << Lines { upright } << Lines { "0 ? \"D\"" } << true << false;
    QTest::newRow("a stroke across as T, a piece of it")
            << Lines { across } << Lines { "0 ? \"T\"" } << true << false;
    QTest::newRow("a bow as D") << Lines { bow } << Lines { "0 ? \"D\"" } << false << true;
    QTest::newRow("two straight strokes as T")
            << Lines { upright, across } << Lines { "0-1 ? \"T\"" } << false << true;
    QTest::newRow("a word given to each of its letters")
            << Lines { bow, upright } << Lines { "0-1 ? \"B\"", "0-1 ? \"E\"" } << false << false;
}

void TestUnipenLetters::tellsLettersFromWhatWasCutWrongly()
{
    QFETCH(QVector<QByteArray>, strokes);
    QFETCH(QVector<QByteArray>, segments);
    QFETCH(bool, piece);
    QFETCH(bool, isolated);

    const QString folder = QDir::current().filePath(QString::fromLatin1(QTest::currentDataTag()));
    writeCopy(folder, strokes, segments);
    const UnipenLetters data(folder);
    const int count = segments.size();
    QCOMPARE(data.letters().size(), count);
    for (const UnipenLetters::Letter &letter : data.letters()) {
        QCOMPARE(letter.strokes.size(), strokes.size()); // each row's segments name all its ink
        QCOMPARE(letter.piece, piece);
        QCOMPARE(UnipenLetters::isIsolated(letter), isolated);
    }
    QCOMPARE(UnipenLetters::isolated(data.letters()).size(), isolated ? count : 0);
}

ZINTARO_TEST_MAIN(TestUnipenLetters)
#include "tst_unipenletters.moc"
