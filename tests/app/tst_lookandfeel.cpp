#include "app/applicationstylesheet.h"
#include "app/lookandfeel.h"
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

    // Under Qt 5 the bare style sheet paints buttons as black boxes with black
    // text and picks a serif face; installed with its look it must not.
    void buttonsAndTextAreReadableOverTheBackground()
    {
        install_look_and_feel(*qApp);
        QtWriteDialog panel;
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

        const QImage shot = panel.grab(button->geometry()).toImage();
        int brightest = 0;
        int darkest = 255;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x) {
                brightest = qMax(brightest, lightness(shot.pixel(x, y)));
                darkest = qMin(darkest, lightness(shot.pixel(x, y)));
            }
        }
        QVERIFY2(brightest - darkest > 150, qPrintable(QStringLiteral("text %1 on %2").arg(brightest).arg(darkest)));
    }
};

ZINTARO_TEST_MAIN(TestLookAndFeel)

#include "tst_lookandfeel.moc"
