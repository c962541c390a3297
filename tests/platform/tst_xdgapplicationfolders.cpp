/*
 * Checks which folders XdgApplicationFolders lists for given environment variables, and how it
 * splits XDG_CURRENT_DESKTOP. Each row of folders_data() holds the values of three variables with
 * the expected phone flag and folder list; folders() sets the environment, constructs the object
 * and compares. The variables belong to the test's own process and have to be in place before the
 * object is constructed.
 */
#include "platform/xdgapplicationfolders.h"

#include "testmain.h"

namespace {

void setOrUnset(const char *name, const QString &value, bool set)
{
    if (set)
        qputenv(name, value.toUtf8());
    else
        qunsetenv(name);
}

} // namespace

class TestXdgApplicationFolders : public QObject
{
    Q_OBJECT

private slots:
    void folders_data();
    void folders();
    void currentDesktops();
};

// A null value leaves the variable unset; an empty one sets it empty.
void TestXdgApplicationFolders::folders_data()
{
    QTest::addColumn<QString>("applicationsDir");
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("dataDirs");
    QTest::addColumn<bool>("phone");
    QTest::addColumn<QStringList>("folders");

    const QString home = QStringLiteral("/home/someone");
    const QString unset;
    // Empty but not null, so isNull() is false in folders() and the variable is set to nothing
    // instead of being removed.
    const QString empty = QStringLiteral("");
    const QStringList defaults = { home + "/.local/share/applications",
                                   "/usr/local/share/applications", "/usr/share/applications" };

    QTest::newRow("defaults") << unset << unset << unset << false << defaults;
    QTest::newRow("empty variables take the defaults")
            << empty << empty << empty << false << defaults;
    QTest::newRow("named folders")
            << unset << "/data/me"
            << "/opt/share:/usr/share/" << false
            << QStringList { "/data/me/applications", "/opt/share/applications",
                             "/usr/share/applications" };
    // Of the four parts only /opt/share is absolute, and that one is enough to keep the system
    // defaults out; the relative data home gives way to the one under HOME.
    QTest::newRow("relative paths are left out")
            << unset << "relative/home"
            << "share:/opt/share::./x" << false
            << QStringList { home + "/.local/share/applications", "/opt/share/applications" };
    QTest::newRow("only relative system paths take the default")
            << unset << unset << "share" << false << defaults;
    // The data home comes first, so /usr/share keeps that place and its second mention is dropped.
    QTest::newRow("a folder named twice counts once")
            << unset << "/usr/share"
            << "/opt/share:/usr/share" << false
            << QStringList { "/usr/share/applications", "/opt/share/applications" };
    // applicationsDir replaces the whole list and gets no /applications appended, although the
    // other two variables are set.
    QTest::newRow("the launcher's own folder, read flat")
            << "/srv/apps"
            << "/data/me"
            << "/opt/share" << true << QStringList { "/srv/apps" };
}

void TestXdgApplicationFolders::folders()
{
    QFETCH(QString, applicationsDir);
    QFETCH(QString, dataHome);
    QFETCH(QString, dataDirs);
    QFETCH(bool, phone);
    QFETCH(QStringList, folders);
    if (QFileInfo::exists(QStringLiteral("/usr/share/applications/hildon")))
        QSKIP("this system has the phone's applications folder, which comes first");
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", "/home/someone");
    setOrUnset("ZINTARO_APPLICATIONS_DIR", applicationsDir, !applicationsDir.isNull());
    setOrUnset("XDG_DATA_HOME", dataHome, !dataHome.isNull());
    setOrUnset("XDG_DATA_DIRS", dataDirs, !dataDirs.isNull());

    const XdgApplicationFolders found;
    // HOME goes back before the comparisons, because a failing QCOMPARE returns at once; the paths
    // under /home/someone must therefore be fixed at construction.
    qputenv("HOME", savedHome);

    QCOMPARE(found.isPhoneFolder(), phone);
    QCOMPARE(found.folders(), folders);
}

void TestXdgApplicationFolders::currentDesktops()
{
    // The empty parts after GNOME give no names, and the order is kept.
    qputenv("XDG_CURRENT_DESKTOP", "X-Phosh:GNOME::");
    QCOMPARE(XdgApplicationFolders::currentDesktops(), QStringList({ "X-Phosh", "GNOME" }));
    qunsetenv("XDG_CURRENT_DESKTOP");
    QCOMPARE(XdgApplicationFolders::currentDesktops(), QStringList());
}

ZINTARO_TEST_MAIN(TestXdgApplicationFolders)

#include "tst_xdgapplicationfolders.moc"
