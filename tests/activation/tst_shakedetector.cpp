#include "logindstandinprocess.h"
#include "privatebus.h"
#include "testmain.h"

#include "activation/accelerometer.h"
#include "activation/shakedetector.h"
#include "platform/motionsensor.h"
#include "platform/systemdeviceinfo.h"

#include <QSaveFile>

namespace {

struct Sample
{
    int x = 0;
    int y = 0;
    int z = 0;
};

using Samples = QVector<Sample>;

// Calls the slot by name, so it need not be public. The detector lives in the calling thread,
// which makes the call direct: a signal emitted by the slot has been counted by a spy when this
// returns. False means that no slot with this name and three int arguments was found.
bool feed(ShakeDetector &detector, const Sample &sample)
{
    return QMetaObject::invokeMethod(&detector, "track_forces", Q_ARG(int, sample.x),
                                     Q_ARG(int, sample.y), Q_ARG(int, sample.z));
}

// The new content takes the old file's place in one step at commit(), so the accelerometers
// polling it in listensToItsAccelerometer() cannot meet a half-written reading. A short write
// returns false before the commit and leaves the old file as it was.
bool writeDeviceFile(const QString &fileName, const QByteArray &content)
{
    QSaveFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size()
            && file.commit();
}

} // namespace

Q_DECLARE_METATYPE(Samples)

// Samples are fed straight to the detector; its own accelerometer reads a
// file that does not exist unless a test writes it.
class TestShakeDetector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void reversals_data();
    void reversals();
    void lockedPhoneDiscardsSamplesAndKeepsHistory();
    void shownInputLayerSilencesNoShake();
    void listensToItsAccelerometer();

private:
    PrivateBus m_bus;
    const QString m_device_file = QDir::current().absoluteFilePath(QStringLiteral("coord"));
};

void TestShakeDetector::initTestCase()
{
    QVERIFY(m_bus.isRunning());
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address());
    qputenv("ZINTARO_ACCELEROMETER_FILE", m_device_file.toLocal8Bit());
}

void TestShakeDetector::init()
{
    QFile::remove(m_device_file);
}

void TestShakeDetector::reversals_data()
{
    QTest::addColumn<Samples>("samples");
    // Each list is as long as its samples. The rows with 1300 and 1301 pin the limit: -1300 to
    // 1400 gives 0, 0 because one end is not beyond 1300, while -1301 to 1301 gives 0, 1.
    QTest::addColumn<QVector<int>>("shakes"); // after each sample, 0 or 1

    QTest::newRow("x from -1300 to 1400")
            << Samples { { -1300, 0, 0 }, { 1400, 0, 0 } } << QVector<int> { 0, 0 };
    QTest::newRow("x from -1400 to 1300")
            << Samples { { -1400, 0, 0 }, { 1300, 0, 0 } } << QVector<int> { 0, 0 };
    QTest::newRow("x from 1300 to -1400")
            << Samples { { 1300, 0, 0 }, { -1400, 0, 0 } } << QVector<int> { 0, 0 };
    QTest::newRow("x from -1301 to 1301")
            << Samples { { -1301, 0, 0 }, { 1301, 0, 0 } } << QVector<int> { 0, 1 };
    QTest::newRow("x from 1301 to -1301")
            << Samples { { 1301, 0, 0 }, { -1301, 0, 0 } } << QVector<int> { 0, 1 };
    QTest::newRow("y from -1300 to 1400")
            << Samples { { 0, -1300, 0 }, { 0, 1400, 0 } } << QVector<int> { 0, 0 };
    QTest::newRow("y from 1400 to -1300")
            << Samples { { 0, 1400, 0 }, { 0, -1300, 0 } } << QVector<int> { 0, 0 };
    QTest::newRow("y from -1301 to 1301")
            << Samples { { 0, -1301, 0 }, { 0, 1301, 0 } } << QVector<int> { 0, 1 };
    QTest::newRow("y from 1301 to -1301")
            << Samples { { 0, 1301, 0 }, { 0, -1301, 0 } } << QVector<int> { 0, 1 };
    QTest::newRow("both axes at once")
            << Samples { { -1400, 1400, 0 }, { 1400, -1400, 0 } } << QVector<int> { 0, 1 };
    QTest::newRow("same sign in a row")
            << Samples { { 1500, -1500, 0 }, { 1600, -1600, 0 }, { 1700, -1700, 0 } }
            << QVector<int> { 0, 0, 0 };
    QTest::newRow("z alone") << Samples { { 0, 0, -5000 }, { 0, 0, 5000 }, { 0, 0, -5000 } }
                             << QVector<int> { 0, 0, 0 };
    QTest::newRow("first sample") << Samples { { -2000, 2000, 0 } } << QVector<int> { 0 };
    // The sample that ends one swing starts the next: 1400 answers -1400, then -1400 answers 1400.
    QTest::newRow("every swing counts")
            << Samples { { -1400, 0, 0 }, { 1400, 0, 0 }, { -1400, 0, 0 } }
            << QVector<int> { 0, 1, 1 };
    // The 0 takes the place of -1400 as the previous sample, so 1400 has nothing to reverse.
    QTest::newRow("rest in between")
            << Samples { { -1400, 0, 0 }, { 0, 0, 0 }, { 1400, 0, 0 } } << QVector<int> { 0, 0, 0 };
    QTest::newRow("x swings while y rests")
            << Samples { { -1400, 1400, 0 }, { 1400, 1400, 0 } } << QVector<int> { 0, 1 };
}

void TestShakeDetector::reversals()
{
    QFETCH(Samples, samples);
    QFETCH(QVector<int>, shakes);
    const SystemDeviceInfo lock_state;
    const MotionSensor sensor;
    ShakeDetector detector(lock_state, sensor);
    QSignalSpy spy(&detector, &ShakeDetector::shake_detected);

    QVector<int> seen;
    for (const Sample &sample : samples) {
        // The spy's count only grows, so the difference gives the signals of this one sample:
        // totals of 0, 1 and 2 become 0, 1, 1.
        const int before = spy.count();
        QVERIFY(feed(detector, sample));
        seen.append(spy.count() - before);
    }

    QCOMPARE(seen, shakes);
}

void TestShakeDetector::lockedPhoneDiscardsSamplesAndKeepsHistory()
{
    LogindStandInProcess logind(m_bus.address(), false);
    QVERIFY(logind.isReady());
    const SystemDeviceInfo lock_state;
    const MotionSensor sensor;
    ShakeDetector detector(lock_state, sensor);
    QSignalSpy spy(&detector, &ShakeDetector::shake_detected);
    QVERIFY(feed(detector, { -1400, 0, 0 }));

    QVERIFY(logind.setLockedHint(true));
    QTRY_VERIFY(lock_state.isDeviceLocked());
    // Had these been remembered, the previous x would be 1400 by the time of unlocking and the
    // last 1400 below would be no reversal. It counts as one because -1400, fed before the lock,
    // is still the previous sample.
    QVERIFY(feed(detector, { 1400, 0, 0 }));
    QVERIFY(feed(detector, { 1400, 0, 0 }));
    QCOMPARE(spy.count(), 0);

    QVERIFY(logind.setLockedHint(false));
    QTRY_VERIFY(!lock_state.isDeviceLocked());
    QVERIFY(feed(detector, { 1400, 0, 0 }));
    QCOMPARE(spy.count(), 1);
}

// The layer may be shown yet out of view, iconified or covered: a shake is
// how the user brings it back, so the swing right after a shake counts too.
void TestShakeDetector::shownInputLayerSilencesNoShake()
{
    const SystemDeviceInfo lock_state;
    const MotionSensor sensor;
    ShakeDetector detector(lock_state, sensor);
    QSignalSpy spy(&detector, &ShakeDetector::shake_detected);
    QVERIFY(feed(detector, { 0, 1400, 0 }));

    QVERIFY(feed(detector, { 0, -1400, 0 }));
    QCOMPARE(spy.count(), 1);
    QVERIFY(feed(detector, { 0, 1400, 0 }));
    QCOMPARE(spy.count(), 2);
}

void TestShakeDetector::listensToItsAccelerometer()
{
    QVERIFY(writeDeviceFile(m_device_file, "-1400 0 0\n"));
    const SystemDeviceInfo lock_state;
    const MotionSensor sensor;
    ShakeDetector detector(lock_state, sensor);
    QSignalSpy shakes(&detector, &ShakeDetector::shake_detected);
    // Started later with the same period, this one always polls after the
    // detector's: once it has read the file twice, so has the detector.
    Accelerometer probe(sensor);
    QSignalSpy probed(&probe, &Accelerometer::forces_measured);
    QTRY_VERIFY(probed.count() >= 2);
    QCOMPARE(shakes.count(), 0);

    QVERIFY(writeDeviceFile(m_device_file, "1400 0 0\n"));

    // Later polls read 1400 again, which has the same sign as the poll before, so the count stays
    // at 1 however long the wait takes.
    QTRY_COMPARE(shakes.count(), 1);
}

ZINTARO_TEST_MAIN(TestShakeDetector)

#include "tst_shakedetector.moc"
