/*
 * Sends mouse events to a shown QtSketchWidget and checks the strokes it records, the paints it
 * logs and the pixels it draws. Each test gets a new canvas from init(), which empties the trace
 * log once the window is up. The log is shared by the whole process, so a test that reads it must
 * first drop the entries its own preparation caused.
 */
#include "testmain.h"
#include "strokes.h"
#include "tracelog.h"

#include "input/qtsketchwidget.h"

// Follows Qt's convention: button is the one that caused the event, buttons are those held after
// it. A release therefore holds none of its own, and a move has no causing button.
struct MouseStep
{
    QEvent::Type type;
    QPoint pos;
    Qt::MouseButton button;
    Qt::MouseButtons buttons;
};
using MouseSteps = QVector<MouseStep>;
using StrokeList = QVector<QtSketchWidget::Stroke>;
// Lets these lists serve as test data columns, which need types known to Qt's meta-object system.
Q_DECLARE_METATYPE(MouseSteps)
Q_DECLARE_METATYPE(StrokeList)

class TestQtSketchWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void mouseEvents_data();
    void mouseEvents();
    void twoStrokesStaySeparate();
    void tapDrawsNothing();
    void clearEmptiesAndRepaints();

private:
    std::unique_ptr<QtSketchWidget> m_canvas;
};

void TestQtSketchWidget::init()
{
    m_canvas = std::make_unique<QtSketchWidget>();
    // The pixel positions used by the tests, up to x = 300 and y = 200, must lie within this size.
    m_canvas->resize(400, 250);
    m_canvas->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_canvas.get()));
    TraceLog::reset();
}

void TestQtSketchWidget::mouseEvents_data()
{
    QTest::addColumn<MouseSteps>("steps");
    QTest::addColumn<StrokeList>("strokes");
    // Counts paint entries for the whole row of steps. A press or release adds none and each move
    // with the left button held adds one, so a press and two moves give 2.
    QTest::addColumn<int>("paints");

    const QPoint a(10, 20), b(30, 40), c(50, 60);
    const auto press = [](QPoint p, Qt::MouseButton button) {
        return MouseStep { QEvent::MouseButtonPress, p, button, button };
    };
    const auto release = [](QPoint p, Qt::MouseButton button) {
        return MouseStep { QEvent::MouseButtonRelease, p, button, Qt::NoButton };
    };
    const auto move = [](QPoint p, Qt::MouseButtons held) {
        return MouseStep { QEvent::MouseMove, p, Qt::NoButton, held };
    };

    QTest::newRow("left press") << MouseSteps { press(a, Qt::LeftButton) } << StrokeList { { a } }
                                << 0;
    QTest::newRow("right press") << MouseSteps { press(a, Qt::RightButton) } << StrokeList {} << 0;
    QTest::newRow("middle press") << MouseSteps { press(a, Qt::MiddleButton) } << StrokeList {}
                                  << 0;
    QTest::newRow("move with left held")
            << MouseSteps { press(a, Qt::LeftButton), move(b, Qt::LeftButton),
                            move(c, Qt::LeftButton) }
            << StrokeList { { a, b, c } } << 2;
    QTest::newRow("move with right held")
            << MouseSteps { press(a, Qt::LeftButton), release(a, Qt::LeftButton),
                            move(b, Qt::RightButton) }
            << StrokeList { { a } } << 0;
    QTest::newRow("move with middle held")
            << MouseSteps { press(a, Qt::MiddleButton), move(b, Qt::MiddleButton) } << StrokeList {}
            << 0;
    QTest::newRow("move without button")
            << MouseSteps { press(a, Qt::LeftButton), release(a, Qt::LeftButton),
                            move(b, Qt::NoButton) }
            << StrokeList { { a } } << 0;
    // A move can start a stroke without a press: b opens it, c extends it, and both paint, the
    // first even though a single point shows no line.
    QTest::newRow("left move with no stroke begins one")
            << MouseSteps { move(b, Qt::LeftButton), move(c, Qt::LeftButton) }
            << StrokeList { { b, c } } << 2;
    // The held buttons are a set, so left counts even with right down as well. The point a of the
    // right press does not join the stroke.
    QTest::newRow("left move after right press begins one")
            << MouseSteps { press(a, Qt::RightButton), move(b, Qt::LeftButton | Qt::RightButton) }
            << StrokeList { { b } } << 1;
}

void TestQtSketchWidget::mouseEvents()
{
    QFETCH(MouseSteps, steps);
    QFETCH(StrokeList, strokes);
    QFETCH(int, paints);

    for (const MouseStep &step : steps)
        Strokes::send(m_canvas.get(), step.type, step.pos, step.button, step.buttons);

    QCOMPARE(m_canvas->strokes(), strokes);
    // There is no wait before this count, so the paints must have happened while the events were
    // being sent.
    QCOMPARE(TraceLog::entries().count(QStringLiteral("paintEvent")), paints);
}

void TestQtSketchWidget::twoStrokesStaySeparate()
{
    // A line joining the strokes would run from (50, 200) to (150, 50), falling 1.5 pixels in y
    // for each one in x. At x = 75, 100 and 125 it passes y = 162.5, 125 and 87.5, the points
    // probed below.
    const QPoint firstEnd(50, 200), secondStart(150, 50);
    Strokes::draw(m_canvas.get(), Strokes::Polyline { { 50, 50 }, firstEnd });
    Strokes::draw(m_canvas.get(), Strokes::Polyline { secondStart, { 150, 200 } });

    const QImage picture = m_canvas->grab().toImage();
    // Taken well to the right of both strokes, so it is plain background.
    const QRgb background = picture.pixel(300, 20);
    QCOMPARE(QColor(picture.pixel(50, 125)), QColor(Qt::gray));
    QCOMPARE(QColor(picture.pixel(150, 125)), QColor(Qt::gray));
    // Points on the line a joined polyline would draw between the strokes.
    for (const QPoint &between : { QPoint(75, 162), QPoint(100, 125), QPoint(125, 88) })
        QCOMPARE(picture.pixel(between), background);
}

void TestQtSketchWidget::tapDrawsNothing()
{
    const QImage blank = m_canvas->grab().toImage();
    QTest::mouseClick(m_canvas.get(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));

    // The tap is recorded as a stroke of one point, though with no second point there is no line
    // to show.
    QCOMPARE(m_canvas->strokes(), StrokeList { { QPoint(100, 100) } });
    QCOMPARE(m_canvas->grab().toImage(), blank);
}

void TestQtSketchWidget::clearEmptiesAndRepaints()
{
    const QImage blank = m_canvas->grab().toImage();
    Strokes::draw(m_canvas.get(), Strokes::Polyline { { 50, 50 }, { 150, 200 } });
    TraceLog::reset();

    m_canvas->clear();

    QCOMPARE(m_canvas->strokes(), StrokeList {});
    // The paint entry between QSWA-2 and QSWA-3 shows that clear() repaints before it returns. The
    // comparison has to come before the grab below, since grabbing a widget paints it again and
    // would add an entry.
    QCOMPARE(TraceLog::entries(),
             QStringList({ "clear", "QSWA-1", "QSWA-2", "paintEvent", "QSWA-3" }));
    QCOMPARE(m_canvas->grab().toImage(), blank);
}

ZINTARO_TEST_MAIN(TestQtSketchWidget)
#include "tst_qtsketchwidget.moc"
