/*
 * Takes pictures of a virtual X screen and checks their pixels. A bare window of one colour serves
 * as the subject: init() puts it up in red before each test, and paintPatch() changes its colour
 * and waits until the screen shows it. The tests compare pictures with Qt's own grab and check
 * that earlier pictures keep their pixels when the capture is used again or destroyed.
 */
#include "testmain.h"
#include "virtualdisplay.h"

#include "platform/screencapture.h"

#include <QScreen>
#include <QWidget>

namespace {

// In screen coordinates. The centre the tests sample is (99, 69), well away from the edges.
const QRect Patch(40, 30, 120, 80);

QRgb pixelAt(const QPixmap &picture, QPoint point)
{
    return picture.toImage().pixel(point);
}

// Images of different formats compare unequal even when they look the same, so both sides are
// brought to one format first.
QImage asRgb32(const QPixmap &picture)
{
    return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

// On a display of its own, where the X server shares memory with the test.
class TestScreenCapture : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Bypassing the window manager keeps the patch exactly at its coordinates and without a
        // frame.
        m_patch.reset(
                new QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint));
        m_patch->setGeometry(Patch);
        m_patch->setAutoFillBackground(true);
        m_patch->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_patch.get()));
        paintPatch(Qt::red);
    }

    void pictureIsTheScreen()
    {
        ScreenCapture capture;
        const QPixmap picture = capture.grab();
        QCOMPARE(picture.size(), QGuiApplication::primaryScreen()->size());
        QCOMPARE(pixelAt(picture, Patch.center()), QColor(Qt::red).rgb());
        QCOMPARE(asRgb32(picture), asRgb32(QGuiApplication::primaryScreen()->grabWindow(0)));
    }

    // The next opening of the layer must not repaint the picture still shown.
    void heldPictureKeepsItsPixels()
    {
        // One capture takes all three pictures, so any storage it reuses between grabs would show
        // up as a changed colour in an older picture.
        ScreenCapture capture;
        QPixmap held = capture.grab();
        paintPatch(Qt::blue);
        const QPixmap next = capture.grab();
        QCOMPARE(pixelAt(held, Patch.center()), QColor(Qt::red).rgb());
        QCOMPARE(pixelAt(next, Patch.center()), QColor(Qt::blue).rgb());

        // Letting go of the first picture while the second is still held checks that a later grab
        // does not draw over the one in use.
        held = QPixmap();
        paintPatch(Qt::green);
        QCOMPARE(pixelAt(capture.grab(), Patch.center()), QColor(Qt::green).rgb());
        QCOMPARE(pixelAt(next, Patch.center()), QColor(Qt::blue).rgb());
    }

    // Pictures may outlive the capture that took them.
    void pictureOutlivesCapture()
    {
        QPixmap picture;
        {
            ScreenCapture capture;
            picture = capture.grab();
        }
        QCOMPARE(pixelAt(picture, Patch.center()), QColor(Qt::red).rgb());
    }

private:
    // Until the server shows the new colour, a picture would not.
    void paintPatch(Qt::GlobalColor colour)
    {
        QPalette palette = m_patch->palette();
        palette.setColor(QPalette::Window, colour);
        m_patch->setPalette(palette);
        m_patch->repaint();
        // Asks Qt for the pixel, not ScreenCapture, so the wait does not depend on the code under
        // test.
        QTRY_COMPARE(pixelAt(QGuiApplication::primaryScreen()->grabWindow(0), Patch.center()),
                     QColor(colour).rgb());
    }

    std::unique_ptr<QWidget> m_patch;
};

// The display must run and both variables must be set before QApplication is built, because that
// is when Qt picks its platform and connects. The display is declared before the application and
// so outlives it, and the server is not taken away from under an open connection.
int main(int argc, char *argv[])
{
    QTemporaryDir root;
    TestMain::isolate(root.path());
    VirtualDisplay display;
    if (!display.start(QSize(640, 400), 10000)) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    qputenv("DISPLAY", display.name().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TestScreenCapture test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screencapture.moc"
