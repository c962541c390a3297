#include "app/instancelock.h"
#include "testfiles.h"
#include "testmain.h"

#include <cstdlib>
#include <memory>

namespace {

// Ends without releasing its lock, as a launcher that is killed does.
const ChildCase::Table Children = {
    { QStringLiteral("take-and-vanish"),
      [] {
          InstanceLock lock;
          std::_Exit(lock.take() == InstanceLock::Result::Taken ? 0 : 3);
      } },
};

QString lockPath(const QByteArray &x, const QByteArray &wayland)
{
    qputenv("DISPLAY", x);
    qputenv("WAYLAND_DISPLAY", wayland);
    return InstanceLock::defaultPath();
}

} // namespace

class TestInstanceLock : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

    // One lock per display, however the display is written; a display's
    // name never leaves the runtime folder.
    void oneLockPerDisplay_data()
    {
        QTest::addColumn<QByteArray>("x");
        QTest::addColumn<QByteArray>("wayland");
        QTest::addColumn<QByteArray>("sameAsX");
        QTest::addColumn<QByteArray>("sameAsWayland");
        QTest::addColumn<bool>("same");
        QTest::newRow("screen of a display")
                << QByteArray(":0") << QByteArray() << QByteArray(":0.0") << QByteArray() << true;
        QTest::newRow("unix socket")
                << QByteArray(":0") << QByteArray() << QByteArray("unix:0") << QByteArray() << true;
        QTest::newRow("other display")
                << QByteArray(":0") << QByteArray() << QByteArray(":1") << QByteArray() << false;
        QTest::newRow("Wayland before X") << QByteArray(":0") << QByteArray("wayland-0")
                                          << QByteArray(":1") << QByteArray("wayland-0") << true;
        QTest::newRow("other compositor") << QByteArray() << QByteArray("wayland-0") << QByteArray()
                                          << QByteArray("wayland-1") << false;
        QTest::newRow("none") << QByteArray() << QByteArray() << QByteArray() << QByteArray()
                              << true;
        QTest::newRow("socket path") << QByteArray() << QByteArray("../../elsewhere/wayland-0")
                                     << QByteArray() << QByteArray("wayland-0") << false;
    }

    void oneLockPerDisplay()
    {
        QFETCH(QByteArray, x);
        QFETCH(QByteArray, wayland);
        QFETCH(QByteArray, sameAsX);
        QFETCH(QByteArray, sameAsWayland);
        QFETCH(bool, same);
        const QString path = lockPath(x, wayland);
        QCOMPARE(lockPath(sameAsX, sameAsWayland) == path, same);
        QCOMPARE(QFileInfo(path).absolutePath(), qEnvironmentVariable("XDG_RUNTIME_DIR"));
    }

    // However long ago the launcher started.
    void heldUntilReleased()
    {
        auto first = std::make_unique<InstanceLock>();
        QCOMPARE(first->take(), InstanceLock::Result::Taken);
        QFile file(InstanceLock::defaultPath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addDays(-3),
                                 QFileDevice::FileModificationTime));
        file.close();
        InstanceLock second;
        QCOMPARE(second.take(), InstanceLock::Result::HeldByAnother);
        QCOMPARE(second.holder(), QCoreApplication::applicationPid());
        first.reset();
        QCOMPARE(second.take(), InstanceLock::Result::Taken);
    }

    // A launcher killed or ended by an assertion leaves its lock behind.
    void lockOfAProcessThatIsGoneIsTakenOver()
    {
        QCOMPARE(ChildCase::run(QStringLiteral("take-and-vanish"), QDir::currentPath()).exitCode,
                 0);
        QVERIFY(QFile::exists(InstanceLock::defaultPath()));

        InstanceLock lock;
        QCOMPARE(lock.take(), InstanceLock::Result::Taken);
        QCOMPARE(lock.holder(), QCoreApplication::applicationPid());
    }

    void folderThatCannotHoldALock()
    {
        qputenv("XDG_RUNTIME_DIR",
                QDir::current().filePath(QStringLiteral("missing")).toLocal8Bit());
        InstanceLock lock;
        QCOMPARE(lock.take(), InstanceLock::Result::Unavailable);
        qputenv("XDG_RUNTIME_DIR",
                QDir::current().filePath(QStringLiteral("xdg_runtime_dir")).toLocal8Bit());
    }
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestInstanceLock, Children)

#include "tst_instancelock.moc"
