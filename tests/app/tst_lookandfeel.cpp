/*
 * Checks the program's looks: the style sheet text, the compiled-in pictures and, above all,
 * whether captions can be read over different screens. Contrast is measured from rendered pixels.
 * A window is grabbed with a text shown and again with it emptied; the pixels that changed are the
 * text, and the second picture gives what lies behind them. Where the window is see-through,
 * seenOver() first lays it over a picture standing for the screen. Nothing may move between the
 * two grabs, so the layer tests switch the layout off, and the text is put back before the next
 * caption is measured.
 */
#include "app/applicationstylesheet.h"
#include "app/lookandfeel.h"
#include "catalogue/catalogue.h"
#include "catalogue/qtselectapplicationdialog.h"
#include "platform/desktopshell.h"
#include "platform/screencapture.h"
#include "contrastratio.h"
#include "input/ocr.h"
#include "input/qtocrinputdialog.h"
#include "input/qtocrwidget.h"
#include "strokes.h"
#include "cataloguefixtures.h"
#include "testfiles.h"
#include "testmain.h"

#include <QDialog>
#include <QFontInfo>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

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

int distance(QRgb one, QRgb other)
{
    // Sums the three channels, from 0 to 765, and ignores alpha: 8 off in each channel gives 24.
    return qAbs(qRed(one) - qRed(other)) + qAbs(qGreen(one) - qGreen(other))
            + qAbs(qBlue(one) - qBlue(other));
}

// Gradients under a crowd of sharp shapes of every colour, the same at every run.
QImage busyPhotograph(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient light(0, 0, size.width(), size.height());
    // Light at both ends and dark in the middle, so that a single picture has both kinds of
    // ground.
    light.setColorAt(0, QColor(250, 240, 200));
    light.setColorAt(0.5, QColor(30, 60, 120));
    light.setColorAt(1, QColor(255, 255, 255));
    painter.fillRect(image.rect(), light);
    QRandomGenerator random(20111214);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < 600; ++i) {
        painter.setBrush(QColor::fromRgb(random.generate() | 0xff000000));
        painter.drawEllipse(QPoint(random.bounded(size.width()), random.bounded(size.height())),
                            random.bounded(3, 40), random.bounded(3, 40));
    }
    return image;
}

// The caption's text pixels are those that change when the text goes and
// show its colour, the one most of them share (antialiased edges blend it
// with what lies behind). Each is measured against the pixel behind it.
double weakestContrast(const QImage &with, const QImage &without)
{
    QHash<QRgb, int> colours;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ++colours[with.pixel(x, y)];
    // No text was seen. 1.0 is the lowest ratio there is, so the callers' limit of 4.5 fails
    // instead of passing an invisible caption.
    if (colours.isEmpty())
        return 1.0;
    const QList<int> counts = colours.values();
    // key() finds a colour by its count; with two equally common colours either may come back.
    const QRgb text = colours.key(*std::max_element(counts.cbegin(), counts.cend()));
    // Black on white, the highest ratio possible; the pixels measured below can only lower it.
    double weakest = 21.0;
    // The second round leaves out blended edge pixels: one that is 8 off in each channel is 24
    // away and measured, one that is 9 off is 27 away and skipped. The text colour itself is 0
    // away, so at least one pixel is measured.
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y) && distance(with.pixel(x, y), text) <= 24)
                weakest = qMin(weakest,
                               ContrastRatio::between(with.pixel(x, y), without.pixel(x, y)));
    return weakest;
}

QImage grabbed(QWidget *window, const QRect &area)
{
    return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
}

// A see-through window as the compositor shows it over the live screen.
QImage seenOver(QWidget *window, const QRect &area, const QImage &screen)
{
    // The area is in the window's coordinates and the picture in the screen's, so the window's
    // position is added: a window at (100, 50) shows its point (3, 3) over the picture's (103,
    // 53).
    QImage seen = screen.copy(area.translated(window->geometry().topLeft()))
                          .convertToFormat(QImage::Format_RGB32);
    QPainter painter(&seen);
    // Drawn source over destination, the painter's default: clear parts of the window leave the
    // screen as it is and half-clear ones blend with it.
    painter.drawImage(0, 0, window->grab(area).toImage());
    return seen;
}

// The weakest contrast of a text over the live screen, found by taking the
// text away: the text and the area it lies in are the caller's.
double weakestContrastOver(QWidget *window, const QRect &area, const QImage &screen,
                           const std::function<void(bool)> &showText)
{
    // The caller's showText must change nothing but the text, since any other pixel that differs
    // would be taken for text as well. The last call puts the text back.
    const QImage with = seenOver(window, area, screen);
    showText(false);
    const QImage without = seenOver(window, area, screen);
    showText(true);
    return weakestContrast(with, without);
}

// The first named caption whose text falls under 4.5:1 over the live
// screen, with its ratio; empty when every one holds.
QString unreadableCaption(QWidget *window, std::initializer_list<const char *> names,
                          const QImage &screen)
{
    for (const char *name : names) {
        QWidget *caption = window->findChild<QWidget *>(QString::fromLatin1(name));
        const QVariant text = caption->property("text");
        // geometry() is relative to the caption's parent, so it fits as an area of the window only
        // for captions placed directly in it.
        const double weakest =
                weakestContrastOver(window, caption->geometry(), screen, [&](bool shown) {
                    caption->setProperty("text", shown ? text : QString());
                });
        if (weakest < 4.5)
            return QStringLiteral("%1: %2:1").arg(QString::fromLatin1(name)).arg(weakest);
    }
    return QString();
}

} // namespace

class TestLookAndFeel : public QObject
{
    Q_OBJECT

private slots:
    void styleSheetIsTheEighteenPiecesJoined()
    {
        // Compared as one text, so the order of the rules and every space count, down to the two
        // spaces after the last opening brace.
        QCOMPARE(
                application_style_sheet(),
                QStringLiteral(
                        "QtOcrInputDialog {}"
                        "QtOcrOptionsDialog {background-image: url(:/images/background_image.png);}"
                        "QtSelectApplicationDialog {background-image: "
                        "url(:/images/background_image.png);}"
                        "QtWriteDialog {background-image: url(:/images/background_image.png);}"
                        "QFrame, QCheckBox, QPushButton, QLabel, QListWidget {background-color: "
                        "transparent;}"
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
        // A picture that is missing or cannot be decoded has size 0 by 0, so this proves its
        // presence too.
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
        installLookAndFeel(*qApp);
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

        // QFontInfo tells the font really used, where QFont would repeat the one asked for. The
        // style sheet has been applied by the time a widget is shown, hence the wait above.
        QCOMPARE(QFontInfo(label->font()).family(), sansSerifFamily());
        QCOMPARE(label->fontInfo().pixelSize(), 32);
        QVERIFY(!sansSerifFamily().contains(QStringLiteral("Serif")));

        // The caption's strokes must stand out from the button face around them.
        const QImage face = panel.grab(button->geometry()).toImage();
        // boundingRect() is relative to the text's baseline, so it is moved until its centre lies
        // on the centre of the face, where a button puts its caption. The grab covers the button
        // alone, so the result is in the picture's coordinates.
        const QRect caption =
                button->fontMetrics()
                        .boundingRect(button->text())
                        .translated(face.rect().center()
                                    - button->fontMetrics().boundingRect(button->text()).center());
        // Holds the largest difference in lightness from the face, lighter or darker. Black text
        // on a black face leaves 0, white on black gives 255, and more than 120 is asked for.
        int brightest = 0;
        // Taken six pixels left of the text, to hit the face and not a stroke.
        int faceLightness = lightness(face.pixel(caption.left() - 6, face.height() / 2));
        for (int y = caption.top(); y <= caption.bottom(); ++y) {
            for (int x = caption.left(); x <= caption.right(); ++x)
                brightest = qMax(brightest, qAbs(lightness(face.pixel(x, y)) - faceLightness));
        }
        QVERIFY2(brightest > 120,
                 qPrintable(QStringLiteral("caption differs by %1 from its face").arg(brightest)));
    }

    void layerCaptionsAreReadableOverAnyScreen_data()
    {
        // The pictures are as large as the screen, since pixels are looked up in them at the
        // layer's screen position.
        const QSize screen = QGuiApplication::primaryScreen()->size();
        QTest::addColumn<QImage>("picture");
        QImage white(screen, QImage::Format_RGB32);
        white.fill(Qt::white);
        QImage black(screen, QImage::Format_RGB32);
        black.fill(Qt::black);
        QTest::newRow("white screen") << white;
        QTest::newRow("black screen") << black;
        QTest::newRow("busy photograph") << busyPhotograph(screen);
    }

    // Each caption keeps at least 4.5:1 against what lies right behind its
    // text, while the screen shows unchanged in the margins and between the
    // buttons around them.
    void layerCaptionsAreReadableOverAnyScreen()
    {
        QFETCH(QImage, picture);
        installLookAndFeel(*qApp);
        ScreenCapture capture;
        DesktopShell shell;
        QtOcrInputDialog layer(capture, shell);
        layer.setBackground(QPixmap::fromImage(picture));
        layer.show_layer();
        QVERIFY(QTest::qWaitForWindowExposed(&layer));
        // Captions come and go below without moving anything.
        layer.layout()->setEnabled(false);

        for (const char *name :
             { "label", "button_done", "button_clear", "pushButton", "button_options" }) {
            QWidget *caption = layer.findChild<QWidget *>(QString::fromLatin1(name));
            const QVariant text = caption->property("text");
            const QImage with = grabbed(&layer, caption->geometry());
            caption->setProperty("text", QString());
            const QImage without = grabbed(&layer, caption->geometry());
            // Put back before the next caption, and for the grab of the whole layer further down.
            caption->setProperty("text", text);
            const double weakest = weakestContrast(with, without);
            QVERIFY2(weakest >= 4.5,
                     qPrintable(QStringLiteral("%1: %2:1")
                                        .arg(QString::fromLatin1(name))
                                        .arg(weakest)));
        }

        const QImage shown = grabbed(&layer, layer.rect());
        const QRect done = layer.findChild<QWidget *>(QStringLiteral("button_done"))->geometry();
        const QRect clear = layer.findChild<QWidget *>(QStringLiteral("button_clear"))->geometry();
        const QRect label = layer.findChild<QWidget *>(QStringLiteral("label"))->geometry();
        // Four points where nothing may cover the screen: the left margin beside the label and
        // beside the buttons, halfway between two buttons, and the right margin. If done ended at
        // 200 and clear began at 210, the third would be at x 205.
        for (const QPoint &around : { QPoint(3, label.center().y()), QPoint(3, done.center().y()),
                                      QPoint((done.right() + clear.left()) / 2, done.center().y()),
                                      QPoint(layer.width() - 4, done.center().y()) })
            QCOMPARE(shown.pixel(around), picture.pixel(around + layer.geometry().topLeft()));
    }

    void layerCaptionsAreReadableOverTheLiveScreen_data()
    {
        layerCaptionsAreReadableOverAnyScreen_data();
    }

    // Without a picture of the screen (the offscreen platform gives none,
    // like Wayland) the layer is see-through: the compositor shows the live
    // screen under the captions' plates and the canvas's dim panel.
    void layerCaptionsAreReadableOverTheLiveScreen()
    {
        QFETCH(QImage, picture);
        installLookAndFeel(*qApp);
        ScreenCapture capture;
        DesktopShell shell;
        QtOcrInputDialog layer(capture, shell);
        // The checks below lay the layer over the picture themselves, which has a meaning only
        // while the layer is see-through.
        QVERIFY(layer.isOverLiveScreen());
        layer.show_layer();
        QVERIFY(QTest::qWaitForWindowExposed(&layer));
        layer.layout()->setEnabled(false);

        QCOMPARE(unreadableCaption(
                         &layer,
                         { "label", "button_done", "button_clear", "pushButton", "button_options" },
                         picture),
                 QString());
        const QRect canvas = layer.findChild<QWidget *>(QStringLiteral("ocr_widget"))->geometry();
        const QImage shown = seenOver(&layer, layer.rect(), picture);
        const QPoint corner(3, 3);
        QCOMPARE(shown.pixel(corner), picture.pixel(corner + layer.geometry().topLeft()));
        const QRgb behind = picture.pixel(canvas.center() + layer.geometry().topLeft());
        // Black with alpha 150 leaves 105 of 255 of what is behind it: red 255 becomes 105, red
        // 120 becomes 49. Blending may round differently, hence the 1 of leeway.
        QVERIFY2(qAbs(qRed(shown.pixel(canvas.center())) - qRed(behind) * (255 - 150) / 255) <= 1,
                 "the canvas is not dimmed");
    }

    void chooserRowsAreReadableOverTheLiveScreen_data()
    {
        layerCaptionsAreReadableOverAnyScreen_data();
    }

    void chooserRowsAreReadableOverTheLiveScreen()
    {
        QFETCH(QImage, picture);
        QVERIFY(TestFiles::writeFile(QStringLiteral("applications/anchor.desktop"),
                                     "[Desktop Entry]\nName=Anchor\nExec=true\n"));
        // Has to be set before the catalogue is built, which is to list the one entry written
        // above.
        qputenv("ZINTARO_APPLICATIONS_DIR", "applications");
        installLookAndFeel(*qApp);
        Catalogue catalogue;
        QVERIFY(CatalogueFixtures::firstBuilt(catalogue));
        QtSelectApplicationDialog chooser(catalogue);
        chooser.setOverLiveScreen(true);
        chooser.filter_by_letter(' ');
        chooser.showFullScreen();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));

        auto *list = chooser.findChild<QListWidget *>(QStringLiteral("listWidget"));
        QCOMPARE(list->count(), 1);
        QListWidgetItem *row = list->item(0);
        // visualItemRect() is in the viewport's coordinates, the grab in the chooser's. The area
        // is fixed before the text goes, so both grabs show the same place.
        const QRect rowArea(list->viewport()->mapTo(&chooser, list->visualItemRect(row).topLeft()),
                            list->visualItemRect(row).size());
        const QString name = row->text();
        // A row is an item and no widget, so unreadableCaption() cannot find it by name and its
        // text is changed here.
        const double rowContrast = weakestContrastOver(&chooser, rowArea, picture, [&](bool shown) {
            row->setText(shown ? name : QString());
        });
        QVERIFY2(rowContrast >= 4.5, qPrintable(QStringLiteral("row: %1:1").arg(rowContrast)));
        QCOMPARE(unreadableCaption(&chooser, { "label", "button_write", "button_close" }, picture),
                 QString());
    }

    void drawnLettersAreStillRecognised()
    {
        installLookAndFeel(*qApp);
        Ocr::m_data_path = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();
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
