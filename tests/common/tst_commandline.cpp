/*
 * Checks how a command line is cut into arguments and how its program is taken from it. Each test
 * feeds rows of raw bytes to CommandLine and compares bytes, not decoded text, since paths need
 * not be valid UTF-8. The splitting rows centre on bytes such as 0xA0 and 0x85, which some
 * character tables count as white space but which also occur inside UTF-8 characters.
 */
#include "testmain.h"

#include "common/commandline.h"

#include <QtTest>

class TestCommandLine : public QObject
{
    Q_OBJECT

private slots:
    void splitsOnAsciiWhiteSpaceOnly_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QList<QByteArray>>("arguments");
        QTest::newRow("blanks and tabs")
                << QByteArray("prog  a\tb ") << QList<QByteArray> { "prog", "a", "b" };
        // Quotes need not surround a whole argument: x"y z" gives xy z, joined to the text before
        // it.
        QTest::newRow("quotes group") << QByteArray("prog \"two words\" x\"y z\"")
                                      << QList<QByteArray> { "prog", "two words", "xy z" };
        // Three quotes in a row stand for one literal quote in the argument.
        QTest::newRow("three quotes") << QByteArray("prog \"\"\"quoted\"\"\"")
                                      << QList<QByteArray> { "prog", "\"quoted\"" };
        // Field codes, variables and wildcards come through untouched; splitting expands nothing.
        QTest::newRow("field code and no shell")
                << QByteArray("prog %U $HOME *")
                << QList<QByteArray> { "prog", "%U", "$HOME", "*" };
        QTest::newRow("UTF-8") << QByteArray(
                "/opt/Caf\xc3\xa9/prog \"cr\xc3\xa8me br\xc3\xbbl\xc3\xa9\"")
                               << QList<QByteArray> { "/opt/Caf\xc3\xa9/prog",
                                                      "cr\xc3\xa8me br\xc3\xbbl\xc3\xa9" };
        // None of these bytes form valid UTF-8, and they must come back unchanged. The quoted part
        // joins the 0x80 before it, and only the plain blank outside the quotes separates.
        QTest::newRow("not UTF-8")
                << QByteArray("/opt/Caf\xe9/prog \xff\xfe \x80\"\xa0 \xa0\"")
                << QList<QByteArray> { "/opt/Caf\xe9/prog", "\xff\xfe", "\x80\xa0 \xa0" };
        QTest::newRow("empty") << QByteArray() << QList<QByteArray> {};
        // A carriage return followed by a line feed makes one gap, not an empty argument between
        // the two.
        QTest::newRow("line breaks") << QByteArray("prog a\nb\r\nc\vd\fe")
                                     << QList<QByteArray> { "prog", "a", "b", "c", "d", "e" };
        // Bytes 0x85 and 0xA0 inside UTF-8 characters: à is C3 A0, Р is D0 A0,
        // Ņ is C5 85.
        QTest::newRow("à ends an argument") << QByteArray("touch /tmp/voil\xc3\xa0")
                                            << QList<QByteArray> { "touch", "/tmp/voil\xc3\xa0" };
        QTest::newRow("Р begins an argument") << QByteArray("prog \xd0\xa0im x")
                                              << QList<QByteArray> { "prog", "\xd0\xa0im", "x" };
        QTest::newRow("inside an argument")
                << QByteArray("prog a\xc3\xa0\xd0\xa0\xc5\x85z")
                << QList<QByteArray> { "prog", "a\xc3\xa0\xd0\xa0\xc5\x85z" };
        QTest::newRow("whole arguments")
                << QByteArray("prog \xc3\xa0 \xd0\xa0 \xc5\x85")
                << QList<QByteArray> { "prog", "\xc3\xa0", "\xd0\xa0", "\xc5\x85" };
        // The blank between the two characters is kept because of the quotes, while the 0xA0 bytes
        // right next to it must not be trimmed.
        QTest::newRow("in quotes")
                << QByteArray("prog \"voil\xc3\xa0 \xd0\xa0\" \"\xc3\xa0\"")
                << QList<QByteArray> { "prog", "voil\xc3\xa0 \xd0\xa0", "\xc3\xa0" };
        QTest::newRow("in the program's path")
                << QByteArray("/opt/voil\xc3\xa0/\xd0\xa0/prog arg")
                << QList<QByteArray> { "/opt/voil\xc3\xa0/\xd0\xa0/prog", "arg" };
        QTest::newRow("the program's path in quotes")
                << QByteArray("\"/opt/voil\xc3\xa0 \xd0\xa0/prog\"")
                << QList<QByteArray> { "/opt/voil\xc3\xa0 \xd0\xa0/prog" };
        // The literal is broken before the b, which would otherwise be read as a further digit of
        // the hexadecimal escape.
        QTest::newRow("lone bytes") << QByteArray("prog \xa0 a\x85"
                                                  "b")
                                    << QList<QByteArray> { "prog", "\xa0",
                                                           "a\x85"
                                                           "b" };
    }

    void splitsOnAsciiWhiteSpaceOnly()
    {
        QFETCH(QByteArray, command);
        QFETCH(QList<QByteArray>, arguments);
        QList<QByteArray> split;
        // Goes through std::string in both directions, which keeps every byte as it is.
        for (const std::string &argument : CommandLine::split(command.toStdString()))
            split << QByteArray::fromStdString(argument);
        QCOMPARE(split, arguments);
    }

    void programIsTheFirstArgument_data()
    {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QByteArray>("program");
        QTest::newRow("call") << QByteArray("/usr/bin/dbus-send --system string:+4412345")
                              << QByteArray("/usr/bin/dbus-send");
        // The quotes are gone from the result, and the blank within them does not end the
        // program's path.
        QTest::newRow("quoted path")
                << QByteArray("\"/opt/my app/run\" --x") << QByteArray("/opt/my app/run");
        // Blanks alone hold no argument, so the program is empty.
        QTest::newRow("empty") << QByteArray("  ") << QByteArray();
    }

    void programIsTheFirstArgument()
    {
        QFETCH(QByteArray, command);
        QFETCH(QByteArray, program);
        QCOMPARE(QByteArray::fromStdString(CommandLine::program(command.toStdString())), program);
    }
};

ZINTARO_TEST_MAIN(TestCommandLine)
#include "tst_commandline.moc"
