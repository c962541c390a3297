#ifndef TESTMAIN_H
#define TESTMAIN_H

#include "childcase.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Every test runs in a folder of its own with its own home, settings and
// data folders and no reachable bus, so nothing touches the user's files,
// settings or buses. A test that needs a bus starts a private one.
namespace TestMain {

inline void isolate(const QString &root)
{
    for (const char *name : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS",
                              "XDG_CACHE_HOME", "XDG_RUNTIME_DIR" }) {
        const QString folder = root + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(folder);
        QFile::setPermissions(
                folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        qputenv(name, folder.toLocal8Bit());
    }
    const QByteArray noBus = "unix:path=" + root.toLocal8Bit() + "/no-bus";
    qputenv("DBUS_SESSION_BUS_ADDRESS", noBus);
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", noBus);
    QDir::setCurrent(root);
}

} // namespace TestMain

// Children inherit the parent's isolated environment and working folder.
#define ZINTARO_TEST_MAIN_WITH_CHILDREN(TestObject, childTable)                                    \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        const QByteArray childName = qgetenv(ChildCase::EnvName);                                  \
        QTemporaryDir root;                                                                        \
        if (childName.isEmpty())                                                                   \
            TestMain::isolate(root.path());                                                        \
        QApplication app(argc, argv);                                                              \
        if (!childName.isEmpty())                                                                  \
            return ChildCase::runChild(childTable, QString::fromLatin1(childName));                \
        TestObject testObject;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&testObject, argc, argv);                                              \
    }

#define ZINTARO_TEST_MAIN(TestObject)                                                              \
    ZINTARO_TEST_MAIN_WITH_CHILDREN(TestObject, ChildCase::Table())

#endif // TESTMAIN_H
