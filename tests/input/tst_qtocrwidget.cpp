#include "testmain.h"
#include "strokes.h"

#include "input/ocr.h"
#include "input/qtocrwidget.h"

namespace {

QImage snapshot()
{
    return QImage(QStringLiteral("QtOcrWidget.png")).convertToFormat(QImage::Format_RGB32);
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
    // The size of the input layer's canvas on a small screen.
    m_canvas = std::make_unique<QtOcrWidget>();
    m_canvas->resize(400, 250);
}

void TestQtOcrWidget::recognisesDrawnLetter_data()
{
    QTest::addColumn<char>("letter");
    for (char c : QByteArray("LTEAKNVX"))
        QTest::newRow(QByteArray(1, c).constData()) << c;
}

void TestQtOcrWidget::recognisesDrawnLetter()
{
    QFETCH(char, letter);
    Strokes::draw(m_canvas.get(), Strokes::letter(letter));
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
