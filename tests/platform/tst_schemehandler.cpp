#include "testfiles.h"
#include "testmain.h"

#include "common/commandline.h"
#include "platform/dialer.h"
#include "platform/schemehandler.h"

#include <QMap>

using Files = QMap<QString, QByteArray>;

namespace {

QByteArray defaults(const QByteArray &ids)
{
    return "[Default Applications]\nx-scheme-handler/tel=" + ids + "\n";
}

QByteArray added(const QByteArray &ids)
{
    return "[Added Associations]\nx-scheme-handler/tel=" + ids + "\n";
}

QByteArray application(const QByteArray &exec, const QByteArray &more = QByteArray())
{
    return "[Desktop Entry]\nType=Application\nName=Dialer\nExec=" + exec + "\n" + more;
}

const QByteArray Calls = application("calls %u");

// One folder of each kind, two where the variable lists several.
const QMap<QByteArray, QByteArray> Folders = {
    { "XDG_CONFIG_HOME", "config-home" },
    { "XDG_CONFIG_DIRS", "config-a:config-b" },
    { "XDG_DATA_HOME", "data-home" },
    { "XDG_DATA_DIRS", "data-a:data-b" },
};

QString root()
{
    return QDir::current().absoluteFilePath(QStringLiteral("xdg"));
}

bool writeTree(const Files &files)
{
    QDir(root()).removeRecursively();
    for (auto file = files.cbegin(); file != files.cend(); ++file) {
        if (!TestFiles::writeFile(root() + QLatin1Char('/') + file.key(), file.value()))
            return false;
    }
    for (auto folder = Folders.cbegin(); folder != Folders.cend(); ++folder) {
        QStringList paths;
        for (const QByteArray &name : folder.value().split(':'))
            paths << root() + QLatin1Char('/') + QString::fromLatin1(name);
        qputenv(folder.key().constData(), paths.join(QLatin1Char(':')).toLocal8Bit());
    }
    return true;
}

} // namespace

class TestSchemeHandler : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void lookup_data();
    void lookup();
    void numberReachesTheHandlerAlone_data();
    void numberReachesTheHandlerAlone();
};

void TestSchemeHandler::cleanup()
{
    qunsetenv("XDG_CURRENT_DESKTOP");
}

void TestSchemeHandler::lookup_data()
{
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QString>("found");

    QTest::newRow("default in the user's list")
            << Files { { "config-home/mimeapps.list", defaults("calls.desktop;") },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << "data-a/applications/calls.desktop";
    QTest::newRow("user's list before the system's")
            << Files { { "config-b/mimeapps.list", defaults("calls.desktop;") },
                       { "config-home/mimeapps.list", defaults("own.desktop;") },
                       { "data-a/applications/calls.desktop", Calls },
                       { "data-b/applications/own.desktop", Calls } }
            << QString() << "data-b/applications/own.desktop";
    QTest::newRow("config folders in their order")
            << Files { { "config-b/mimeapps.list", defaults("calls.desktop;") },
                       { "config-a/mimeapps.list", defaults("own.desktop;") },
                       { "data-a/applications/calls.desktop", Calls },
                       { "data-a/applications/own.desktop", Calls } }
            << QString() << "data-a/applications/own.desktop";
    QTest::newRow("lists in the data folders")
            << Files { { "data-b/applications/mimeapps.list", defaults("calls.desktop") },
                       { "data-b/applications/calls.desktop", Calls } }
            << QString() << "data-b/applications/calls.desktop";
    QTest::newRow("not installed: the next one named")
            << Files { { "config-home/mimeapps.list", defaults("gone.desktop;calls.desktop;") },
                       { "data-home/applications/calls.desktop", Calls } }
            << QString() << "data-home/applications/calls.desktop";
    QTest::newRow("without a command: the next one named")
            << Files { { "config-home/mimeapps.list", defaults("mute.desktop;calls.desktop;") },
                       { "data-a/applications/mute.desktop", "[Desktop Entry]\nName=Mute\n" },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << "data-a/applications/calls.desktop";
    QTest::newRow("the desktop's own list first")
            << Files { { "config-home/mimeapps.list", defaults("calls.desktop;") },
                       { "config-home/phosh-mimeapps.list", defaults("own.desktop;") },
                       { "data-a/applications/calls.desktop", Calls },
                       { "data-a/applications/own.desktop", Calls } }
            << "Phosh:GNOME"
            << "data-a/applications/own.desktop";
    QTest::newRow("another desktop's list is not read")
            << Files { { "config-home/mimeapps.list", defaults("calls.desktop;") },
                       { "config-home/kde-mimeapps.list", defaults("own.desktop;") },
                       { "data-a/applications/calls.desktop", Calls },
                       { "data-a/applications/own.desktop", Calls } }
            << "GNOME"
            << "data-a/applications/calls.desktop";
    QTest::newRow("a default anywhere before any association")
            << Files { { "config-home/mimeapps.list", added("own.desktop;") },
                       { "data-b/applications/mimeapps.list", defaults("calls.desktop;") },
                       { "data-a/applications/calls.desktop", Calls },
                       { "data-a/applications/own.desktop", Calls } }
            << QString() << "data-a/applications/calls.desktop";
    QTest::newRow("an added association")
            << Files { { "config-home/mimeapps.list", added("calls.desktop;") },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << "data-a/applications/calls.desktop";
    QTest::newRow("desktop file ID of a subfolder")
            << Files { { "config-home/mimeapps.list", defaults("kde-dialer.desktop;") },
                       { "data-a/applications/kde/dialer.desktop", Calls } }
            << QString() << "data-a/applications/kde/dialer.desktop";
    QTest::newRow("the user's hidden copy hides the system's") << Files {
        { "config-home/mimeapps.list", defaults("calls.desktop;") },
        { "data-home/applications/calls.desktop", application("calls %u", "Hidden=true\n") },
        { "data-a/applications/calls.desktop", Calls }
    } << QString() << QString();
    QTest::newRow("spaces around the key")
            << Files { { "config-home/mimeapps.list",
                         "[Default Applications]\r\n x-scheme-handler/tel = calls.desktop \r\n" },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << "data-a/applications/calls.desktop";
    QTest::newRow("another group")
            << Files { { "config-home/mimeapps.list",
                         "[Removed Associations]\nx-scheme-handler/tel=calls.desktop;\n" },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << QString();
    QTest::newRow("another scheme")
            << Files { { "config-home/mimeapps.list",
                         "[Default Applications]\nx-scheme-handler/telx=calls.desktop;\n" },
                       { "data-a/applications/calls.desktop", Calls } }
            << QString() << QString();
    QTest::newRow("no list") << Files { { "data-a/applications/calls.desktop", Calls } }
                             << QString() << QString();
}

void TestSchemeHandler::lookup()
{
    QFETCH(Files, files);
    QFETCH(QString, desktop);
    QFETCH(QString, found);
    QVERIFY(writeTree(files));
    qputenv("XDG_CURRENT_DESKTOP", desktop.toLocal8Bit());

    const SchemeHandler handler(QStringLiteral("tel"));

    QCOMPARE(handler.isFound(), !found.isEmpty());
    QCOMPARE(handler.desktopFile(),
             found.isEmpty() ? QString() : root() + QLatin1Char('/') + found);
}

// However the handler's command is written, it receives tel: and the
// number, whole, in one argument and nothing else from the number.
void TestSchemeHandler::numberReachesTheHandlerAlone_data()
{
    QTest::addColumn<QByteArray>("exec");
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<QStringList>("arguments");

    const QString url = QStringLiteral("tel:+358401234567");
    QTest::newRow("%u") << QByteArray("calls %u") << QByteArray("+358401234567")
                        << QStringList { "calls", url };
    QTest::newRow("%U") << QByteArray("calls --dial %U") << QByteArray("+358401234567")
                        << QStringList { "calls", "--dial", url };
    QTest::newRow("inside an argument")
            << QByteArray("calls --number=%u") << QByteArray("+358401234567")
            << QStringList { "calls", "--number=" + url };
    QTest::newRow("no field code: added last")
            << QByteArray("calls") << QByteArray("+358401234567") << QStringList { "calls", url };
    QTest::newRow("other field codes dropped")
            << QByteArray("calls %i %c %k %u 100%%") << QByteArray("+358401234567")
            << QStringList { "calls", url, "100%" };
    QTest::newRow("spaces and dashes") << QByteArray("calls %u") << QByteArray("+358 40-123 45")
                                       << QStringList { "calls", "tel:+358%2040-123%2045" };
    QTest::newRow("quotes and a second argument")
            << QByteArray("calls %u") << QByteArray("1\" --evil \"2")
            << QStringList { "calls", "tel:1%22%20--evil%20%222" };
    QTest::newRow("field code in the number") << QByteArray("calls %u") << QByteArray("%u%%")
                                              << QStringList { "calls", "tel:%25u%25%25" };
    QTest::newRow("line break, semicolon, hash") << QByteArray("calls %u") << QByteArray("12\n;#*")
                                                 << QStringList { "calls", "tel:12%0A%3B%23%2A" };
    QTest::newRow("not ASCII") << QByteArray("calls %u") << QByteArray("\xd9\xa3\xc2\xa0")
                               << QStringList { "calls", "tel:%D9%A3%C2%A0" };
    QTest::newRow("empty number") << QByteArray("calls %u") << QByteArray()
                                  << QStringList { "calls", "tel:" };
}

void TestSchemeHandler::numberReachesTheHandlerAlone()
{
    QFETCH(QByteArray, exec);
    QFETCH(QByteArray, number);
    QFETCH(QStringList, arguments);
    QVERIFY(writeTree({ { "config-home/mimeapps.list", defaults("calls.desktop;") },
                        { "data-a/applications/calls.desktop", application(exec) } }));
    const SchemeHandler handler(QStringLiteral("tel"));
    QVERIFY(handler.isFound());

    const std::string url = Dialer::telUrl(number.toStdString());
    const std::vector<std::string> split = CommandLine::split(handler.command(url));

    QStringList received;
    for (const std::string &argument : split)
        received << QString::fromStdString(argument);
    QCOMPARE(received, arguments);
    QCOMPARE(QByteArray::fromPercentEncoding(QByteArray::fromStdString(url).mid(4)), number);
}

ZINTARO_TEST_MAIN(TestSchemeHandler)

#include "tst_schemehandler.moc"
