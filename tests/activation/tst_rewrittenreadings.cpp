#include "hostilefiles.h"
#include "testmain.h"

#include "activation/accelerometer.h"
#include "platform/motionsensor.h"

#include <QSaveFile>

#include <atomic>
#include <thread>

#include <cstdio>

// The device file rewritten by another writer all the time while the
// accelerometer polls it: a poll may meet the file between two readings, but
// whatever it passes on must be a reading that was written. Reading number i
// is (i, -2i, 3i), so the three numbers vouch for each other.

namespace {

const QString DeviceFile = QStringLiteral("coord");
constexpr int WantedReadings = 25;

QByteArray reading(int i)
{
    return QByteArray::number(i) + ' ' + QByteArray::number(-2 * i) + ' '
            + QByteArray::number(3 * i) + '\n';
}

// Emptied on opening, then written in one piece: a poll can see an empty file.
void rewriteInPlace(const QByteArray &content)
{
    QFile file(DeviceFile);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

// A new file moved over the old one: a poll sees one or the other.
void replace(const QByteArray &content)
{
    QSaveFile file(DeviceFile);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size())
        file.commit();
}

// Between two readings a pipe stands in the file's place for a moment: a
// poll that meets it must neither wait for a writer nor pass anything on.
// (Renamed by hand: QSaveFile would write into the pipe itself.)
void moveOver(const QByteArray &content)
{
    QFile file(DeviceFile + ".new");
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(content) == content.size()) {
        file.close();
        ::rename(QFile::encodeName(file.fileName()).constData(),
                 QFile::encodeName(DeviceFile).constData());
    }
}

void replaceAroundPipe(const QByteArray &content)
{
    moveOver(content);
    const QString pipe = DeviceFile + QStringLiteral(".pipe");
    if (HostileFiles::makePipe(pipe))
        ::rename(QFile::encodeName(pipe).constData(), QFile::encodeName(DeviceFile).constData());
    moveOver(content);
}

using Writer = void (*)(const QByteArray &content);

} // namespace

Q_DECLARE_METATYPE(Writer)

class TestRewrittenReadings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void everyReadingWasWritten_data();
    void everyReadingWasWritten();
};

void TestRewrittenReadings::init()
{
    QFile::remove(DeviceFile);
    qputenv("ZINTARO_ACCELEROMETER_FILE",
            QDir::current().absoluteFilePath(DeviceFile).toLocal8Bit());
}

void TestRewrittenReadings::everyReadingWasWritten_data()
{
    QTest::addColumn<Writer>("writer");

    QTest::newRow("rewritten in place") << Writer(rewriteInPlace);
    QTest::newRow("replaced") << Writer(replace);
    QTest::newRow("swapped for a pipe") << Writer(replaceAroundPipe);
}

void TestRewrittenReadings::everyReadingWasWritten()
{
    QFETCH(Writer, writer);
    std::atomic<bool> writing { true };
    std::atomic<int> written { 0 };
    std::thread rewriter([&] {
        for (int i = 0; writing; ++i) {
            writer(reading(i));
            written = i;
            std::this_thread::yield();
        }
    });
    const MotionSensor sensor;
    Accelerometer accelerometer(sensor);
    QSignalSpy spy(&accelerometer, &Accelerometer::forces_measured);

    QTRY_VERIFY_WITH_TIMEOUT(spy.count() >= WantedReadings, 30000);
    writing = false;
    rewriter.join();

    for (const QVariantList &signal : qAsConst(spy)) {
        const int x = signal.at(0).toInt();
        QVERIFY(x >= 0);
        QVERIFY(x <= written);
        QCOMPARE(signal, QVariantList({ x, -2 * x, 3 * x }));
    }
}

ZINTARO_TEST_MAIN(TestRewrittenReadings)

#include "tst_rewrittenreadings.moc"
