#include "logindstandinprocess.h"
#include "privatebus.h"
#include "testmain.h"

#include "platform/systemdeviceinfo.h"

#include <memory>

class TestSystemDeviceInfo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsLockedHintOfOwnSession_data();
    void readsLockedHintOfOwnSession();
    void followsLockedHintChanges();
    void followsLogindAcrossRestarts_data();
    void followsLogindAcrossRestarts();
    void processOutsideAnySessionCountsAsUnlocked();
    void withoutLogindCountsAsUnlocked();
    void withoutBusCountsAsUnlocked();

private:
    PrivateBus m_bus;
};

void TestSystemDeviceInfo::initTestCase()
{
    QVERIFY(m_bus.isRunning());
    // Has to come before the first use of the system bus, since Qt opens that connection once and
    // keeps it for the process.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.address());
}

void TestSystemDeviceInfo::readsLockedHintOfOwnSession_data()
{
    QTest::addColumn<bool>("locked");
    QTest::newRow("locked") << true;
    QTest::newRow("unlocked") << false;
}

void TestSystemDeviceInfo::readsLockedHintOfOwnSession()
{
    QFETCH(bool, locked);
    LogindStandInProcess logind(m_bus.address(), locked);
    QVERIFY(logind.isReady());

    const SystemDeviceInfo info;

    // Compared without waiting: the state must already be right when first asked, not after a
    // later signal.
    QCOMPARE(info.isDeviceLocked(), locked);
}

void TestSystemDeviceInfo::followsLockedHintChanges()
{
    LogindStandInProcess logind(m_bus.address(), false);
    QVERIFY(logind.isReady());
    const SystemDeviceInfo info;

    QVERIFY(logind.setLockedHint(true));
    // The change comes from another process over the bus, so the event loop has to run before it
    // can be seen.
    QTRY_COMPARE(info.isDeviceLocked(), true);

    QVERIFY(logind.setLockedHint(false));
    QTRY_COMPARE(info.isDeviceLocked(), false);
}

// A restarted logind (a system upgrade restarts it) is another connection
// on the bus: the state is read again from it, and its changes count.
void TestSystemDeviceInfo::followsLogindAcrossRestarts_data()
{
    QTest::addColumn<bool>("lockedAtRestart");
    QTest::newRow("restarted unlocked, then locked") << false;
    QTest::newRow("restarted locked, then unlocked") << true;
}

void TestSystemDeviceInfo::followsLogindAcrossRestarts()
{
    QFETCH(bool, lockedAtRestart);
    auto logind = std::make_unique<LogindStandInProcess>(m_bus.address(), false);
    QVERIFY(logind->isReady());
    const SystemDeviceInfo info;

    // Stops the old process first. The assignment alone would start the new one while the old
    // still held its place on the bus.
    logind.reset();
    logind = std::make_unique<LogindStandInProcess>(m_bus.address(), lockedAtRestart);
    QVERIFY(logind->isReady());
    // Where logind comes back locked, this shows that the state was read anew. Where it comes back
    // unlocked the value was false all along, and the change below is what proves the new
    // connection is followed.
    QTRY_COMPARE(info.isDeviceLocked(), lockedAtRestart);

    QVERIFY(logind->setLockedHint(!lockedAtRestart));
    QTRY_COMPARE(info.isDeviceLocked(), !lockedAtRestart);
}

void TestSystemDeviceInfo::processOutsideAnySessionCountsAsUnlocked()
{
    // The session belongs to a process id other than the test's. It is locked, so a false answer
    // cannot come from reading that session's hint.
    LogindStandInProcess logind(m_bus.address(), true, QCoreApplication::applicationPid() + 1);
    QVERIFY(logind.isReady());

    const SystemDeviceInfo info;

    QCOMPARE(info.isDeviceLocked(), false);
}

void TestSystemDeviceInfo::withoutLogindCountsAsUnlocked()
{
    const SystemDeviceInfo info;

    QCOMPARE(info.isDeviceLocked(), false);
}

void TestSystemDeviceInfo::withoutBusCountsAsUnlocked()
{
    // No socket exists at this path. The connection has a name of its own and is passed to the
    // constructor, so the private bus of the other tests stays untouched.
    const QDBusConnection noBus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=") + QDir::currentPath() + QStringLiteral("/no-such-bus"),
            QStringLiteral("no-bus"));
    QVERIFY(!noBus.isConnected());

    const SystemDeviceInfo info(noBus);

    QCOMPARE(info.isDeviceLocked(), false);
}

ZINTARO_TEST_MAIN(TestSystemDeviceInfo)

#include "tst_systemdeviceinfo.moc"
