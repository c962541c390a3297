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
// times the size.
QVector<Strokes::Polyline> centred(char letter, double size)
{
    const QPoint middle(389, 169);
    return Strokes::scaled(Strokes::letter(letter), size, middle - QPoint(200, 125) * size);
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
    const QByteArray halfHeight = "LTEAKNV";
    for (char c : halfHeight)
        QTest::newRow(QByteArray(1, c).constData()) << c << 1.0;
    const QByteArray fullHeight = "IFZHXE";
    for (char c : fullHeight)
        QTest::newRow(QByteArray(1, c).append(" filling the canvas").constData()) << c << 1.8;
    QTest::newRow("I, small") << 'I' << 0.5;
    // The engine finds nothing in this one at the first print size.
    QTest::newRow("O, narrow") << 'O' << 1.0;
}

void TestQtOcrWidget::recognisesDrawnLetter()
{
    QFETCH(char, letter);
    QFETCH(double, size);
    Strokes::draw(m_canvas.get(), centred(letter, size));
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
