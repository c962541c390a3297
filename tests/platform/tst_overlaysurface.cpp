#include "testmain.h"

#include "platform/overlaysurface.h"

#include <QDialog>
#include <QScreen>

// Off Wayland the windows stay as the window manager stacks them, and no
// shell choice of the launcher's reaches the programs it starts.
class TestOverlaySurface : public QObject
{
    Q_OBJECT

private slots:
    void shellChoiceDoesNotOutliveStartUp_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        QTest::newRow("the launcher's own") << QByteArray() << QByteArray();
        QTest::newRow("the user's") << QByteArray("xdg-shell") << QByteArray("xdg-shell");
    }

    void shellChoiceDoesNotOutliveStartUp()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        if (before.isEmpty())
            qunsetenv("QT_WAYLAND_SHELL_INTEGRATION");
        else
            qputenv("QT_WAYLAND_SHELL_INTEGRATION", before);

        OverlaySurface::prepare();
        // Layer shell first; where the compositor lacks it, Qt takes the next.
        if (before.isEmpty())
            QCOMPARE(qgetenv("QT_WAYLAND_SHELL_INTEGRATION"), QByteArray("layer-shell;xdg-shell"));
        const OverlaySurface overlay;
        QCOMPARE(qgetenv("QT_WAYLAND_SHELL_INTEGRATION"), after);
    }

    // Over the screen from its first painting, not centred as a dialog
    // is; only an X window manager needs the window's kind changed.
    void coveringWindowIsFullScreenOffWayland()
    {
        QVERIFY(!OverlaySurface::isWayland());
        QDialog window(nullptr, Qt::SplashScreen);
        window.resize(300, 200);
        OverlaySurface::showCovering(&window);
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowState(), Qt::WindowFullScreen);
        QCOMPARE(window.geometry(), window.screen()->geometry());
        QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::SplashScreen);
    }
};

ZINTARO_TEST_MAIN(TestOverlaySurface)

#include "tst_overlaysurface.moc"
