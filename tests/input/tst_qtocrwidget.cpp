#include "testmain.h"
#include "strokes.h"

#include "input/letterexamples.h"
#include "input/ocr.h"
#include "input/qtocrwidget.h"

#include <QtMath>

namespace {

QImage snapshot()
{
    return QImage(QStringLiteral("QtOcrWidget.png")).convertToFormat(QImage::Format_RGB32);
}

// Part of an ellipse, from one angle to another (degrees, counter-clockwise
// from the right, on a canvas whose y grows downwards).
Strokes::Polyline arc(QPointF centre, double rx, double ry, double from, double to)
{
    Strokes::Polyline points;
    const int steps = 16;
    for (int k = 0; k <= steps; ++k) {
        const double angle = qDegreesToRadians(from + (to - from) * k / steps);
        points << (centre + QPointF(rx * qCos(angle), -ry * qSin(angle))).toPoint();
    }
    return points;
}

// The round letters and small letters that Strokes::letter() lacks, on its
// 400 x 250 canvas: ascenders and capitals from 40 to 210.
QVector<Strokes::Polyline> letter(char c)
{
    switch (c) {
    case 'O':
        return { arc({ 200, 125 }, 65, 85, 90, 450) };
    case 'e':
        return { Strokes::Polyline { { 145, 150 }, { 255, 150 } }
                 + arc({ 200, 150 }, 55, 60, 0, 320) };
    case 'h':
        return { { { 150, 40 }, { 150, 210 } },
                 Strokes::Polyline { { 150, 140 } } + arc({ 200, 145 }, 50, 45, 160, 0)
                         + Strokes::Polyline { { 250, 210 } } };
    case 'r':
        return { { { 160, 90 }, { 160, 210 } }, arc({ 215, 140 }, 55, 45, 170, 60) };
    case 'g':
        return { arc({ 200, 95 }, 50, 55, 0, 360),
                 Strokes::Polyline { { 250, 40 } } + arc({ 200, 160 }, 50, 50, 0, -150) };
    case 'l':
        return { { { 175, 50 }, { 200, 40 }, { 200, 210 } }, { { 175, 210 }, { 225, 210 } } };
    default:
        return Strokes::letter(c);
    }
}

// A letter at the middle of the canvas, 170 pixels tall times the size, its
// width stretched by the given factor.
QVector<Strokes::Polyline> centred(char c, double size, double width = 1)
{
    const QPointF middle(389, 169);
    const QPointF topLeft = middle - QPointF(200 * width, 125) * size;
    return Strokes::scaled(letter(c), size, topLeft.toPoint(), width);
}

// An A written upside down, as the sign for all, by a hand that writes it so.
QVector<Strokes::Polyline> turnedA(QPoint at, int size)
{
    const auto point = [at, size](double x, double y) {
        return at + QPointF(x * size, y * size).toPoint();
    };
    return { Strokes::stepped({ point(-0.35, -0.5), point(0, 0.5), point(0.35, -0.5) }, 6),
             Strokes::stepped({ point(-0.2, -0.1), point(0.2, -0.1) }, 6) };
}

// The same strokes moved, and each point nudged by up to a pixel or two as a
// finger that retraces a letter never lands twice on the same pixel.
QVector<Strokes::Polyline> retraced(const QVector<Strokes::Polyline> &strokes, QPoint offset,
                                    int wobble)
{
    QVector<Strokes::Polyline> again;
    int k = 0;
    for (const Strokes::Polyline &stroke : strokes) {
        again << Strokes::Polyline();
        for (const QPoint &point : stroke) {
            const int dx = wobble ? (k * 7) % (2 * wobble + 1) - wobble : 0;
            const int dy = wobble ? (k * 3) % (2 * wobble + 1) - wobble : 0;
            again.last() << point + offset + QPoint(dx, dy);
            ++k;
        }
    }
    return again;
}

} // namespace

class TestQtOcrWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void recognisesDrawnLetter_data();
    void recognisesDrawnLetter();
    void blankCanvasGivesSpace();
    void loneUprightStrokeShowsL_data();
    void loneUprightStrokeShowsL();
    void userExamplesWeighIn();
    void traceLikeAnExampleReadsAsItsLetter_data();
    void traceLikeAnExampleReadsAsItsLetter();
    void keepsDrawingAndSavesLastSnapshot();

private:
    std::unique_ptr<QtOcrWidget> m_canvas;
};

void TestQtOcrWidget::initTestCase()
{
    Ocr::m_data_path = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
}

void TestQtOcrWidget::init()
{
    // The size of the input layer's canvas on an 800 x 480 screen.
    m_canvas = std::make_unique<QtOcrWidget>();
    m_canvas->resize(778, 297);
}

// Big letters and lone lines are what the engine misread on the plain grab.
void TestQtOcrWidget::recognisesDrawnLetter_data()
{
    QTest::addColumn<char>("letter");
    QTest::addColumn<double>("size");
    QTest::addColumn<double>("width");
    const QByteArray halfHeight = "LTEAKNV";
    for (char c : halfHeight)
        QTest::newRow(QByteArray(1, c).constData()) << c << 1.0 << 1.0;
    const QByteArray fullHeight = "IFZHXE";
    for (char c : fullHeight)
        QTest::newRow(QByteArray(1, c).append(" filling the canvas").constData())
                << c << 1.8 << 1.0;
    QTest::newRow("I, small") << 'I' << 0.5 << 1.0;
    // At the first print size the engine finds nothing in these, or a
    // letter it is unsure of.
    QTest::newRow("H, wide") << 'H' << 1.0 << 1.4;
    QTest::newRow("A, wide") << 'A' << 1.0 << 2.0;
    QTest::newRow("Z, narrow") << 'Z' << 1.0 << 0.5;
    // Small letters reach their capitals; an l with a flag and a foot is no
    // lone line.
    const QByteArray small = "ehrgl";
    for (char c : small)
        QTest::newRow(QByteArray("small ").append(c).constData()) << c << 1.0 << 1.0;
    QTest::newRow("O") << 'O' << 1.0 << 1.0;
    QTest::newRow("W") << 'W' << 1.0 << 1.0;
}

void TestQtOcrWidget::recognisesDrawnLetter()
{
    QFETCH(char, letter);
    QFETCH(double, size);
    QFETCH(double, width);
    Strokes::draw(m_canvas.get(), centred(letter, size, width));
    const char read = m_canvas->getChar();
    QCOMPARE(read, char(QChar::toUpper(uint(letter))));
    const char second = m_canvas->runnerUp();
    QVERIFY2(second == ' ' || (second >= 'A' && second <= 'Z' && second != read),
             QByteArray(1, second).constData());
}

void TestQtOcrWidget::blankCanvasGivesSpace()
{
    QCOMPARE(m_canvas->getChar(), ' ');
}

void TestQtOcrWidget::loneUprightStrokeShowsL_data()
{
    QTest::addColumn<QVector<Strokes::Polyline>>("strokes");
    QTest::newRow("straight down") << centred('I', 1.0);
    QTest::newRow("leaning, drawn upwards")
            << QVector<Strokes::Polyline> { Strokes::stepped({ { 400, 250 }, { 380, 60 } }, 6) };
    QTest::newRow("gone over twice")
            << QVector<Strokes::Polyline> { Strokes::stepped({ { 300, 60 }, { 300, 240 } }, 6),
                                            Strokes::stepped({ { 302, 240 }, { 301, 70 } }, 6) };
}

void TestQtOcrWidget::loneUprightStrokeShowsL()
{
    QFETCH(QVector<Strokes::Polyline>, strokes);
    Strokes::draw(m_canvas.get(), strokes);
    QCOMPARE(m_canvas->getChar(), 'I');
    QCOMPARE(m_canvas->runnerUp(), 'L');
    // A letter read surely afterwards shows no second.
    m_canvas->clear();
    QCOMPARE(m_canvas->getChar(), ' ');
    QCOMPARE(m_canvas->runnerUp(), ' ');
}

// The user's own traces of a letter make a hand's odd letter read right,
// from the next letter on; without them it reads as before.
void TestQtOcrWidget::userExamplesWeighIn()
{
    Strokes::draw(m_canvas.get(), turnedA({ 390, 150 }, 200));
    const char withoutThem = m_canvas->getChar();
    QVERIFY2(withoutThem != 'A', "the recognizer reads this hand's A already");
    LetterExamples examples;
    for (const auto &[at, size] : { std::pair<QPoint, int>({ 200, 140 }, 160),
                                    { { 550, 150 }, 240 },
                                    { { 300, 160 }, 120 } })
        examples.add('A', turnedA(at, size));
    QCOMPARE(examples.of('A').size(), 3);
    m_canvas->setExamples(&examples);
    QCOMPARE(m_canvas->getChar(), 'A');
    m_canvas->setExamples(nullptr);
    QCOMPARE(m_canvas->getChar(), withoutThem);
}

void TestQtOcrWidget::traceLikeAnExampleReadsAsItsLetter_data()
{
    QTest::addColumn<QVector<Strokes::Polyline>>("ink");
    QTest::addColumn<char>("readAlone");
    QTest::addColumn<char>("kept");
    QTest::addColumn<QPoint>("offset");
    QTest::addColumn<int>("wobble");
    const QVector<Strokes::Polyline> o = centred('O', 1.0);
    const QVector<Strokes::Polyline> l = centred('L', 1.0);
    const QVector<Strokes::Polyline> h = centred('h', 1.0);
    QTest::newRow("an O kept as D, traced again just so") << o << 'O' << 'D' << QPoint() << 0;
    QTest::newRow("an O kept as D, a few pixels further") << o << 'O' << 'D' << QPoint(5, -4) << 0;
    QTest::newRow("an O kept as D, each point a pixel off") << o << 'O' << 'D' << QPoint() << 1;
    QTest::newRow("an L kept as C, points two pixels off") << l << 'L' << 'C' << QPoint(-3, 2) << 2;
    QTest::newRow("an h kept as K, a few pixels further") << h << 'H' << 'K' << QPoint(6, 3) << 1;
}

// Once the user has said that a trace meant a letter, the same trace, or one
// a few pixels off, reads as that letter from the first example on, however
// sure the recognizer and the engine were of another, and stays so until
// the examples are forgotten. The canvas holds the examples all along, as
// the launcher's does, so what it read before they changed must not linger.
void TestQtOcrWidget::traceLikeAnExampleReadsAsItsLetter()
{
    QFETCH(QVector<Strokes::Polyline>, ink);
    QFETCH(char, readAlone);
    QFETCH(char, kept);
    QFETCH(QPoint, offset);
    QFETCH(int, wobble);
    LetterExamples examples;
    m_canvas->setExamples(&examples);
    Strokes::draw(m_canvas.get(), ink);
    QCOMPARE(m_canvas->getChar(), readAlone);
    QCOMPARE(m_canvas->runnerUp(), ' ');
    examples.add(kept, m_canvas->strokes());
    m_canvas->clear();
    Strokes::draw(m_canvas.get(), retraced(ink, offset, wobble));
    QCOMPARE(m_canvas->getChar(), kept);
    QCOMPARE(m_canvas->getChar(), kept);
    // Another letter is no nearer to the example than it was.
    m_canvas->clear();
    Strokes::draw(m_canvas.get(), centred('T', 1.0));
    QCOMPARE(m_canvas->getChar(), 'T');
    examples.forget();
    m_canvas->clear();
    Strokes::draw(m_canvas.get(), ink);
    QCOMPARE(m_canvas->getChar(), readAlone);
}

void TestQtOcrWidget::keepsDrawingAndSavesLastSnapshot()
{
    Strokes::draw(m_canvas.get(), Strokes::letter('L'));
    QCOMPARE(m_canvas->getChar(), 'L');
    QCOMPARE(m_canvas->getChar(), 'L');
    QCOMPARE(m_canvas->strokes().size(), 1);
    QCOMPARE(snapshot(), m_canvas->grab().toImage().convertToFormat(QImage::Format_RGB32));

    m_canvas->clear();
    Strokes::draw(m_canvas.get(), Strokes::letter('T'));
    QCOMPARE(m_canvas->getChar(), 'T');
    QCOMPARE(snapshot(), m_canvas->grab().toImage().convertToFormat(QImage::Format_RGB32));
}

ZINTARO_TEST_MAIN(TestQtOcrWidget)
#include "tst_qtocrwidget.moc"
