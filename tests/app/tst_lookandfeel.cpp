#include "app/applicationstylesheet.h"
#include "app/lookandfeel.h"
#include "input/ocr.h"
#include "input/qtocrwidget.h"
#include "input/strokes.h"
#include "testmain.h"

#include <QDialog>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Styled by class name, like the program's own panels.
class QtWriteDialog : public QDialog
{
    Q_OBJECT
};

int lightness(QRgb pixel)
{
    return QColor(pixel).lightness();
}

} // namespace

class TestLookAndFeel : public QObject
{
    Q_OBJECT

private slots:
    void styleSheetIsTheEighteenPiecesJoined()
    {
        QCOMPARE(application_style_sheet(),
                 QStringLiteral("QtOcrInputDialog {}"
                                "QtOcrOptionsDialog {background-image: url(:/images/background_image.png);}"
                                "QtSelectApplicationDialog {background-image: url(:/images/background_image.png);}"
                                "QtWriteDialog {background-image: url(:/images/background_image.png);}"
                                "QFrame, QCheckBox, QPushButton, QLabel, QListWidget {background-color: transparent;}"
                                "* {  font: Verdana, sans-serif;  font-size:32px;}"));
    }

    void picturesAreCompiledIn_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("background") << ":/images/background_image.png" << QSize(460, 345);
        QTest::newRow("contact icon") << ":/images/MorvaneIcon80x80.png" << QSize(80, 80);
        QTest::newRow("banner") << ":/images/MorvaneIcon.png" << QSize(288, 80);
        QTest::newRow("white") << ":/images/transparent.png" << QSize(800, 600);
        QTest::newRow("photograph") << ":/css/background_image.jpg" << QSize(1024, 768);
    }

    void picturesAreCompiledIn()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        QCOMPARE(QImage(path).size(), size);
    }

    // Under Qt 5 the bare style sheet paints buttons as black or white boxes
    // with text of the same colour and picks a serif face; installed with its
    // look it must not.
    void buttonsAndTextAreReadable_data()
    {
        QTest::addColumn<QString>("panelStyleSheet");
        QTest::newRow("over the background picture") << QString();
        QTest::newRow("on a translucent white panel")
            << QStringLiteral("QWidget\n{\nbackground-color: rgba(255, 255, 255, 50);\n}");
    }

    void buttonsAndTextAreReadable()
    {
        QFETCH(QString, panelStyleSheet);
        install_look_and_feel(*qApp);
        QtWriteDialog panel;
        panel.setStyleSheet(panelStyleSheet);
        auto *layout = new QVBoxLayout(&panel);
        auto *label = new QLabel(QStringLiteral("Zintaro"));
        auto *button = new QPushButton(QStringLiteral("Options"));
        layout->addWidget(label);
        layout->addWidget(button);
        panel.resize(400, 200);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        QCOMPARE(QFontInfo(label->font()).family(), sans_serif_family());
        QCOMPARE(label->fontInfo().pixelSize(), 32);
        QVERIFY(!sans_serif_family().contains(QStringLiteral("Serif")));

        // The caption's strokes must stand out from the button face around them.
        const QImage face = panel.grab(button->geometry()).toImage();
        const QRect caption = button->fontMetrics().boundingRect(button->text()).translated(
            face.rect().center() - button->fontMetrics().boundingRect(button->text()).center());
        int brightest = 0;
        int faceLightness = lightness(face.pixel(caption.left() - 6, face.height() / 2));
        for (int y = caption.top(); y <= caption.bottom(); ++y) {
            for (int x = caption.left(); x <= caption.right(); ++x)
                brightest = qMax(brightest, qAbs(lightness(face.pixel(x, y)) - faceLightness));
        }
        QVERIFY2(brightest > 120, qPrintable(QStringLiteral("caption differs by %1 from its face").arg(brightest)));
    }

    void drawnLettersAreStillRecognised()
    {
        install_look_and_feel(*qApp);
        Ocr::m_data_path = QCoreApplication::arguments().first().toStdString();
        QWidget layer;
        auto *canvas = new QtOcrWidget(&layer);
        canvas->setGeometry(10, 10, 400, 250);
        layer.resize(420, 270);
        layer.show();
        QVERIFY(QTest::qWaitForWindowExposed(&layer));
        Strokes::draw(canvas, Strokes::letter('L'));
        QVERIFY(QColor(canvas->grab().toImage().pixel(5, 5)).lightness() > 200);
        QCOMPARE(canvas->getChar(), 'L');
    }
};

ZINTARO_TEST_MAIN(TestLookAndFeel)

#include "tst_lookandfeel.moc"
