/*
 * Checks when RestWatcher emits rested and what becomes of a hidden window's backing store. The
 * signal tests count emissions after one processEvents call, so several changes made before it are
 * judged together by what is left on screen.
 */
#include "app/restwatcher.h"
#include "testmain.h"

#include <QBackingStore>
#include <QSignalSpy>
#include <QWindow>
#include <QWidget>

#include <array>

class TestRestWatcher : public QObject
{
    Q_OBJECT

private slots:
    void restOnlyWithNothingOnScreen_data()
    {
        QTest::addColumn<int>("shown");
        QTest::addColumn<int>("hidden");
        QTest::addColumn<bool>("showAnother");
        QTest::addColumn<int>("rests");
        QTest::newRow("last window hidden") << 1 << 1 << false << 1;
        QTest::newRow("one of two hidden") << 2 << 1 << false << 0;
        QTest::newRow("both hidden at once") << 2 << 2 << false << 1;
        QTest::newRow("hidden for another shown at once") << 1 << 1 << true << 0;
    }

    void restOnlyWithNothingOnScreen()
    {
        QFETCH(int, shown);
        QFETCH(int, hidden);
        QFETCH(bool, showAnother);
        QFETCH(int, rests);
        // Index 2 is kept for the window shown in exchange; the rows use at most the first two
        // otherwise.
        std::array<QWidget, 3> windows;
        for (int i = 0; i < shown; ++i) {
            windows.at(i).show();
            QVERIFY(QTest::qWaitForWindowExposed(&windows.at(i)));
        }
        RestWatcher watcher;
        QSignalSpy rested(&watcher, &RestWatcher::rested);
        // Lets any start-up check run while windows are visible, so that later emissions can come
        // only from the changes below.
        QCoreApplication::processEvents();
        QCOMPARE(rested.count(), 0);

        // No events are processed between these calls: two hides must give one rested, and a hide
        // followed by a show none.
        for (int i = 0; i < hidden; ++i)
            windows.at(i).hide();
        if (showAnother)
            windows.at(2).show();
        QCoreApplication::processEvents();
        QCOMPARE(rested.count(), rests);
    }

    // Start-up ends at rest, with the picture the layer took then.
    void startUpAtRest()
    {
        // The spy attaches after construction, so the one signal expected must come from the event
        // loop, not the constructor.
        RestWatcher watcher;
        QSignalSpy rested(&watcher, &RestWatcher::rested);
        QCoreApplication::processEvents();
        QCOMPARE(rested.count(), 1);
    }

    void hiddenWindowsGiveBackTheirPixels()
    {
        QWidget window;
        window.resize(320, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RestWatcher watcher;
        QVERIFY(window.backingStore());

        window.hide();
        // Polls with the event loop running, as the native window need not be gone when hide()
        // returns.
        QTRY_VERIFY(!window.windowHandle());
        QCOMPARE(window.backingStore(), nullptr);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.backingStore()->size(), window.size());
    }
};

ZINTARO_TEST_MAIN(TestRestWatcher)

#include "tst_restwatcher.moc"
