/*
 * Checks how traced strokes become the picture for the engine, and two questions asked about their
 * shape: whether they form a single vertical line, and whether they are unbroken. Each test builds
 * an InkNormalizer from a letter, a list of strokes that are lists of points, and asks it for one
 * answer. The picture is judged by its pixels, through the bounds of its ink and its darkest
 * value. The shape tests are tables whose rows lie on either side of a limit.
 */
#include "testmain.h"
#include "strokes.h"

#include "input/inknormalizer.h"

namespace {

using Letter = QVector<Strokes::Polyline>;

// Where the picture is darker than white.
QRect inkBounds(const QImage &picture)
{
    // A null rectangle united with another gives that other one, so the first dark pixel sets the
    // bounds. A picture without ink returns QRect(), which leavesTapsOut() relies on.
    QRect bounds;
    for (int y = 0; y < picture.height(); ++y) {
        // Reads one byte per pixel, so the picture must be 8-bit grayscale;
        // picturesPrintSizedInk() checks the format before it calls this.
        const uchar *row = picture.constScanLine(y);
        for (int x = 0; x < picture.width(); ++x) {
            if (row[x] < 255)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

int darkest(const QImage &picture)
{
    int value = 255;
    for (int y = 0; y < picture.height(); ++y) {
        const uchar *row = picture.constScanLine(y);
        // Stops at width() and not at the end of the scan line, since QImage pads lines to four
        // bytes and the padding is not part of the picture.
        value = std::min(value, int(*std::min_element(row, row + picture.width())));
    }
    return value;
}

} // namespace

class TestInkNormalizer : public QObject
{
    Q_OBJECT

private slots:
    void picturesPrintSizedInk_data();
    void picturesPrintSizedInk();
    void leavesTapsOut();
    void findsSingleVerticalLine_data();
    void findsSingleVerticalLine();
    void findsBreakBetweenStrokes_data();
    void findsBreakBetweenStrokes();
};

// However large and wherever the letter was traced, the engine is shown it
// 40 pixels tall, black on white, 20 pixels from every edge.
void TestInkNormalizer::picturesPrintSizedInk_data()
{
    QTest::addColumn<Letter>("letter");
    const Letter t = Strokes::letter('T');
    QTest::newRow("small, top left") << Strokes::scaled(t, 0.3, { -39, -12 });
    QTest::newRow("as traced") << t;
    QTest::newRow("filling a desktop canvas") << Strokes::scaled(t, 5, { 300, -150 });
}

void TestInkNormalizer::picturesPrintSizedInk()
{
    QFETCH(Letter, letter);

    const QImage picture = InkNormalizer(letter).picture();

    QCOMPARE(picture.format(), QImage::Format_Grayscale8);
    QCOMPARE(picture.height(), 80);
    const QRect ink = inkBounds(picture);
    // QRect::bottom() is the last row inside the rectangle, hence the extra 1: ink in rows 20 to
    // 59 of 80 leaves 80 - 1 - 59 = 20 below. Each margin may be off by 2 pixels.
    QVERIFY2(qAbs(ink.top() - 20) <= 2 && qAbs(picture.height() - 1 - ink.bottom() - 20) <= 2,
             qPrintable(QStringLiteral("ink rows %1 to %2").arg(ink.top()).arg(ink.bottom())));
    QVERIFY2(qAbs(ink.left() - 20) <= 2 && qAbs(picture.width() - 1 - ink.right() - 20) <= 2,
             qPrintable(QStringLiteral("ink columns %1 to %2 of %3")
                                .arg(ink.left())
                                .arg(ink.right())
                                .arg(picture.width())));
    QCOMPARE(darkest(picture), 0);
}

void TestInkNormalizer::leavesTapsOut()
{
    // A tap is a stroke of a single point.
    const Letter taps = { { { 10, 10 } }, { { 200, 150 } } };
    const Letter lineAndTap = { { { 100, 40 }, { 100, 210 } }, { { 300, 20 } } };

    QCOMPARE(inkBounds(InkNormalizer(taps).picture()), QRect());
    // The tap at x 300 is 200 to the right of the line, so if it counted, the ink would come out
    // wider than that of the line alone.
    QCOMPARE(inkBounds(InkNormalizer(lineAndTap).picture()).width(),
             inkBounds(InkNormalizer(Letter { lineAndTap.first() }).picture()).width());
    QVERIFY(InkNormalizer(lineAndTap).isSingleVerticalLine());
}

void TestInkNormalizer::findsSingleVerticalLine_data()
{
    QTest::addColumn<Letter>("letter");
    QTest::addColumn<bool>("verticalLine");
    QTest::newRow("upright line") << Letter { { { 200, 40 }, { 200, 210 } } } << true;
    QTest::newRow("drawn upwards, shaky")
            << Letter { { { 200, 210 }, { 204, 125 }, { 197, 40 } } } << true;
    // 36 across and 170 down is an angle of about 12 degrees, which still passes; the diagonal
    // below, 120 across and 170 down, is about 35 degrees and does not.
    QTest::newRow("slanted 12 degrees")
            << Letter { { { 218, 40 }, { 200, 125 }, { 182, 210 } } } << true;
    // The second stroke runs 5 to 6 units beside the first and counts as the same line; the two
    // lines side by side are 120 apart and do not.
    QTest::newRow("gone over twice")
            << Letter { { { 200, 40 }, { 200, 210 } }, { { 206, 42 }, { 205, 208 } } } << true;
    QTest::newRow("level line") << Letter { { { 100, 125 }, { 300, 125 } } } << false;
    QTest::newRow("diagonal") << Letter { { { 140, 40 }, { 260, 210 } } } << false;
    QTest::newRow("L in one stroke")
            << Letter { { { 150, 40 }, { 150, 210 }, { 250, 210 } } } << false;
    QTest::newRow("two lines side by side")
            << Letter { { { 140, 40 }, { 140, 210 } }, { { 260, 40 }, { 260, 210 } } } << false;
    QTest::newRow("T") << Strokes::letter('T') << false;
    QTest::newRow("V") << Strokes::letter('V') << false;
    QTest::newRow("nothing") << Letter() << false;
    // With taps left out nothing remains, so the answer is the same as for no strokes.
    QTest::newRow("a tap") << Letter { { { 200, 40 } } } << false;
}

void TestInkNormalizer::findsSingleVerticalLine()
{
    QFETCH(Letter, letter);
    QFETCH(bool, verticalLine);
    QCOMPARE(InkNormalizer(letter).isSingleVerticalLine(), verticalLine);
}

void TestInkNormalizer::findsBreakBetweenStrokes_data()
{
    QTest::addColumn<Letter>("letter");
    QTest::addColumn<bool>("unbroken");
    QTest::newRow("one stroke") << Letter { { { 200, 40 }, { 200, 210 } } } << true;
    QTest::newRow("gone over twice")
            << Letter { { { 200, 40 }, { 200, 210 } }, { { 206, 42 }, { 205, 208 } } } << true;
    // The halves end and start about 2 units apart, at (200, 128) and (201, 130), which counts as
    // touching.
    QTest::newRow("two halves that meet")
            << Letter { { { 200, 40 }, { 200, 128 } }, { { 201, 130 }, { 200, 210 } } } << true;
    // The dot is a short stroke of three points, since a mere tap would be left out. The gap from
    // its lowest point, y 46, to the stem at y 90 is 44 units.
    QTest::newRow("i, its dot drawn")
            << Letter { { { 200, 40 }, { 203, 44 }, { 199, 46 } }, { { 200, 90 }, { 200, 210 } } }
            << false;
    // The same ink in the other order: the answer must not depend on which stroke came first.
    QTest::newRow("i, its dot drawn last")
            << Letter { { { 200, 90 }, { 200, 210 } }, { { 200, 40 }, { 203, 44 }, { 199, 46 } } }
            << false;
}

void TestInkNormalizer::findsBreakBetweenStrokes()
{
    QFETCH(Letter, letter);
    QFETCH(bool, unbroken);
    QCOMPARE(InkNormalizer(letter).isUnbroken(), unbroken);
}

ZINTARO_TEST_MAIN(TestInkNormalizer)
#include "tst_inknormalizer.moc"
