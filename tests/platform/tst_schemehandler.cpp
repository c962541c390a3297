/*
 * Checks the way from a phone number to the arguments a tel: handler is started with.
 * Dialer::telUrl() turns the number into a URL, SchemeHandler puts that URL into its command line,
 * and CommandLine::split() takes the line apart again. Comparing the split arguments instead of
 * the text leaves the quoting free and still shows any argument that the number managed to add.
 */
#include "testfiles.h"
#include "testmain.h"

#include "common/commandline.h"
#include "platform/dialer.h"
#include "platform/schemehandler.h"

class TestSchemeHandler : public QObject
{
    Q_OBJECT

private slots:
    void numberReachesTheHandlerAlone_data();
    void numberReachesTheHandlerAlone();
};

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
    // The URL replaces the field code in place, so the text before it stays in the same argument.
    QTest::newRow("inside an argument")
            << QByteArray("calls --number=%u") << QByteArray("+358401234567")
            << QStringList { "calls", "--number=" + url };
    QTest::newRow("no field code: added last")
            << QByteArray("calls") << QByteArray("+358401234567") << QStringList { "calls", url };
    // Dropped codes must not leave empty arguments behind, and %% stands for one plain percent
    // sign.
    QTest::newRow("other field codes dropped")
            << QByteArray("calls %i %c %k %u 100%%") << QByteArray("+358401234567")
            << QStringList { "calls", url, "100%" };
    QTest::newRow("spaces and dashes") << QByteArray("calls %u") << QByteArray("+358 40-123 45")
                                       << QStringList { "calls", "tel:+358%2040-123%2045" };
    // Quotes and spaces are escaped as %22 and %20, so --evil stays inside the URL's single
    // argument.
    QTest::newRow("quotes and a second argument")
            << QByteArray("calls %u") << QByteArray("1\" --evil \"2")
            << QStringList { "calls", "tel:1%22%20--evil%20%222" };
    // The percent signs become %25 in the URL, so the number's own %u is not there to be expanded
    // a second time.
    QTest::newRow("field code in the number") << QByteArray("calls %u") << QByteArray("%u%%")
                                              << QStringList { "calls", "tel:%25u%25%25" };
    QTest::newRow("line break, semicolon, hash") << QByteArray("calls %u") << QByteArray("12\n;#*")
                                                 << QStringList { "calls", "tel:12%0A%3B%23%2A" };
    // Escaping goes byte by byte: the four bytes outside ASCII give four escapes.
    QTest::newRow("not ASCII") << QByteArray("calls %u") << QByteArray("\xd9\xa3\xc2\xa0")
                               << QStringList { "calls", "tel:%D9%A3%C2%A0" };
    // Even without a number the handler still gets its one argument, the bare scheme.
    QTest::newRow("empty number") << QByteArray("calls %u") << QByteArray()
                                  << QStringList { "calls", "tel:" };
}

void TestSchemeHandler::numberReachesTheHandlerAlone()
{
    QFETCH(QByteArray, exec);
    QFETCH(QByteArray, number);
    QFETCH(QStringList, arguments);
    const SchemeHandler handler(QStringLiteral("calls.desktop"), exec.toStdString());
    // The command below is meaningful only for a handler that was found.
    QVERIFY(handler.isFound());

    const std::string url = Dialer::telUrl(number.toStdString());
    const std::vector<std::string> split = CommandLine::split(handler.command(url));

    QStringList received;
    for (const std::string &argument : split)
        received << QString::fromStdString(argument);
    QCOMPARE(received, arguments);
    // Dropping the four characters of "tel:" and decoding the rest must give back the exact bytes,
    // so escaping loses nothing. A plus sign stays a plus sign in this decoding.
    QCOMPARE(QByteArray::fromPercentEncoding(QByteArray::fromStdString(url).mid(4)), number);
}

ZINTARO_TEST_MAIN(TestSchemeHandler)

#include "tst_schemehandler.moc"
