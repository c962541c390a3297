#include "testmain.h"
#include "strokes.h"

#include "input/ocr.h"
#include "input/qtocrwidget.h"

namespace {

QImage snapshot()
{
    return QImage(QStringLiteral("QtOcrWidget.png")).convertToFormat(QImage::Format_RGB32);
}

// A letter of Strokes::letter() at the middle of the canvas, 170 pixels tall
// times the size, its width stretched by the given factor.
QVector<Strokes::Polyline> centred(char letter, double size, double width = 1)
{
    const QPointF middle(389, 169);
    const QPointF topLeft = middle - QPointF(200 * width, 125) * size;
    return Strokes::scaled(Strokes::letter(letter), size, topLeft.toPoint(), width);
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
    void keepsDrawingAndSavesLastSnapshot();

private:
    std::unique_ptr<QtOcrWidget> m_canvas;
};

void TestQtOcrWidget::initTestCase()
{
    Ocr::m_data_path = QCoreApplication::arguments().first().toStdString();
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
}

void TestQtOcrWidget::recognisesDrawnLetter()
{
    QFETCH(char, letter);
    QFETCH(double, size);
    QFETCH(double, width);
    Strokes::draw(m_canvas.get(), centred(letter, size, width));
    QCOMPARE(m_canvas->getChar(), letter);
}

void TestQtOcrWidget::blankCanvasGivesSpace()
{
    QCOMPARE(m_canvas->getChar(), ' ');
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
