/*
 * Checks the list of numbers that describes a traced letter. The list has three parts: the path up
 * to PathEnd, the map of directions up to MapEnd, and a few single values up to Size. Most tests
 * change the strokes of one letter H or of a stem, compute the features again and compare only the
 * part that should or should not have changed. Each part has its own tolerance, so an index on the
 * wrong side of a border would test the wrong thing.
 */
#include "testmain.h"

#include "input/letterfeatures.h"

namespace {

using Strokes = QVector<LetterFeatures::Stroke>;

// A capital H, in three strokes, in the units of any canvas.
const Strokes LetterH { { { 0, 0 }, { 0, 10 } }, { { 6, 0 }, { 6, 10 } }, { { 0, 5 }, { 6, 5 } } };

// Scales about the origin first and then moves, so the offset is not scaled.
Strokes transformed(const Strokes &strokes, double scale, QPointF offset)
{
    Strokes result;
    for (const auto &stroke : strokes) {
        result << LetterFeatures::Stroke();
        for (const QPointF &point : stroke)
            result.last() << point * scale + offset;
    }
    return result;
}

// The same lines with a point every step, as a faster sampling rate gives.
Strokes densified(const Strokes &strokes, int steps)
{
    Strokes result;
    for (const auto &stroke : strokes) {
        result << LetterFeatures::Stroke { stroke.first() };
        // The first point is already in the list, so each line adds only the points after its
        // start; the last, k = steps, is the original end point. A stroke of one point stays as it
        // is.
        for (int i = 1; i < stroke.size(); ++i) {
            for (int k = 1; k <= steps; ++k)
                result.last() << stroke.at(i - 1) + (stroke.at(i) - stroke.at(i - 1)) * k / steps;
        }
    }
    return result;
}

// Takes a copy, so LetterH stays unchanged. Only the points within a stroke are turned round; the
// strokes keep their order.
Strokes reversed(Strokes strokes)
{
    for (auto &stroke : strokes)
        std::reverse(stroke.begin(), stroke.end());
    return strokes;
}

// Looks at the indexes from "from" up to but not including "to", so neighbouring parts can share a
// border constant.
float largestDifference(const LetterFeatures &a, const LetterFeatures &b, int from, int to)
{
    float largest = 0;
    for (int i = from; i < to; ++i)
        largest = std::max(largest, std::abs(a.values().at(i) - b.values().at(i)));
    return largest;
}

// Each point of the path takes four values, and each cell of the map takes one value per
// direction.
const int PathEnd = LetterFeatures::PathPoints * 4;
const int MapEnd =
        PathEnd + LetterFeatures::Grid * LetterFeatures::Grid * LetterFeatures::Directions;

} // namespace

class TestLetterFeatures : public QObject
{
    Q_OBJECT

private slots:
    void sameLetterSameFeatures_data();
    void sameLetterSameFeatures();
    void directionOfTheStrokesCountsOnlyInThePath();
    void dotTellsAnIFromAnL();
    void noInkNoFeatures_data();
    void noInkNoFeatures();
};

void TestLetterFeatures::sameLetterSameFeatures_data()
{
    QTest::addColumn<Strokes>("other");
    QTest::newRow("three times as large") << transformed(LetterH, 3, {});
    QTest::newRow("elsewhere on the canvas") << transformed(LetterH, 1, { 250, -40 });
    QTest::newRow("sampled ten times as often") << densified(LetterH, 10);
    QTest::newRow("small, far off, densely sampled")
            << densified(transformed(LetterH, 0.2, { 7, 7 }), 4);
    // Repeated points make steps of length zero, which have no direction and must not change the
    // result.
    QTest::newRow("every point reported twice") << [] {
        Strokes twice;
        for (const auto &stroke : LetterH) {
            twice << LetterFeatures::Stroke();
            for (const QPointF &point : stroke)
                twice.last() << point << point;
        }
        return twice;
    }();
}

void TestLetterFeatures::sameLetterSameFeatures()
{
    QFETCH(Strokes, other);
    const LetterFeatures original(LetterH);
    const LetterFeatures changed(other);
    QVERIFY(largestDifference(original, changed, 0, PathEnd) < 1e-4f);
    // The picture of directions spreads each bit of ink over the cells it
    // falls between, which finer steps do a little differently.
    QVERIFY(largestDifference(original, changed, PathEnd, LetterFeatures::Size) < 5e-3f);
}

void TestLetterFeatures::directionOfTheStrokesCountsOnlyInThePath()
{
    const LetterFeatures forwards(LetterH);
    const LetterFeatures backwards(reversed(LetterH));
    // The path records which way the pen moved, so drawing backwards must change it clearly.
    QVERIFY(largestDifference(forwards, backwards, 0, PathEnd) > 0.5f);
    // In the map a line counts the same whichever way it was drawn. The values after MapEnd are
    // not compared here.
    QVERIFY(largestDifference(forwards, backwards, PathEnd, MapEnd) < 1e-4f);
}

void TestLetterFeatures::dotTellsAnIFromAnL()
{
    // The stem runs from y 3 to 10 and the dot is at y 0, so the whole letter is 10 high and the
    // dot lies 5 above its middle.
    const Strokes stem { { { 0, 3 }, { 0, 10 } } };
    Strokes dotted = stem;
    dotted << LetterFeatures::Stroke { { 0, 0 } };
    Strokes shortDash = stem;
    // About 0.36 long in a letter 10 high, so it must count as a dot although it has two different
    // points.
    shortDash << LetterFeatures::Stroke { { 0, 0 }, { 0.3, 0.2 } };
    const LetterFeatures plain(stem);
    const LetterFeatures tapped(dotted);
    QVERIFY(!tapped.isEmpty());
    // The value at MapEnd + 6 tells of dots: 0 without one and 0.5 with one.
    QCOMPARE(plain.values().at(MapEnd + 6), 0.0f);
    QCOMPARE(tapped.values().at(MapEnd + 6), 0.5f);
    // The dot sits above the stem, in the upper half of the letter's box.
    QVERIFY(tapped.values().at(MapEnd + 8) < -0.4f);
    // So does a dash too short to have a direction.
    const LetterFeatures dashed(shortDash);
    QCOMPARE(dashed.values().at(MapEnd + 6), 0.5f);
    QVERIFY(dashed.values().at(MapEnd + 8) < -0.4f);
}

void TestLetterFeatures::noInkNoFeatures_data()
{
    QTest::addColumn<Strokes>("strokes");
    QTest::newRow("nothing") << Strokes();
    QTest::newRow("a tap") << Strokes { { { 5, 5 } } };
    // The second stroke has two points in the same place, so it has no length and counts as a tap
    // too.
    QTest::newRow("two taps") << Strokes { { { 5, 5 } }, { { 9, 9 }, { 9, 9 } } };
}

void TestLetterFeatures::noInkNoFeatures()
{
    QFETCH(Strokes, strokes);
    const LetterFeatures features(strokes);
    QVERIFY(features.isEmpty());
    // Without ink the list still has its full length, filled with zeros, so code that indexes it
    // needs no special case.
    QCOMPARE(features.values(), QVector<float>(LetterFeatures::Size, 0.0f));
}

ZINTARO_TEST_MAIN(TestLetterFeatures)
#include "tst_letterfeatures.moc"
