/*
 * Checks that the key prompt turns its first key press into one char, emits it through key_pressed
 * and closes, while closing it without a key emits nothing. Keys reach it in two ways: an event
 * sent straight to a shown dialog, or a click from a timer while exec() blocks.
 */
#include "testmain.h"

#include "activation/qtinputkeydialog.h"

class TestQtInputKeyDialog : public QObject
{
    Q_OBJECT

private slots:
    void firstKeyIsTheAnswer_data();
    void firstKeyIsTheAnswer();
    void keyEndsModalRun();
    void closedWithoutKeyEmitsNothing();
};

void TestQtInputKeyDialog::firstKeyIsTheAnswer_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("expected");

    // The expected byte is the low byte of the Qt key code: Key_A is 0x41 with or without Shift,
    // Key_Escape 0x01000000 gives 0x00 and Key_Return 0x01000004 gives 0x04.
    QTest::newRow("A") << int(Qt::Key_A) << int(Qt::NoModifier) << 0x41;
    QTest::newRow("Shift+A") << int(Qt::Key_A) << int(Qt::ShiftModifier) << 0x41;
    QTest::newRow("digit one") << int(Qt::Key_1) << int(Qt::NoModifier) << 0x31;
    QTest::newRow("Escape") << int(Qt::Key_Escape) << int(Qt::NoModifier) << 0x00;
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier) << 0x04;
}

void TestQtInputKeyDialog::firstKeyIsTheAnswer()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, expected);
    QtInputKeyDialog dialog;
    QSignalSpy spy(&dialog, &QtInputKeyDialog::key_pressed);
    dialog.show();

    // One event with the modifier held; QTest::keyClick would press Shift
    // first, and that press would be the answer.
    QKeyEvent press(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    QApplication::sendEvent(&dialog, &press);

    QCOMPARE(spy.count(), 1);
    QCOMPARE(int(static_cast<unsigned char>(spy.at(0).at(0).value<char>())), expected);
    QVERIFY(!dialog.isVisible());
}

void TestQtInputKeyDialog::keyEndsModalRun()
{
    QtInputKeyDialog dialog;
    QSignalSpy spy(&dialog, &QtInputKeyDialog::key_pressed);
    // Armed before exec(), which does not return until the dialog closes; the timer fires inside
    // its event loop.
    QTimer::singleShot(0, [] {
        if (QWidget *prompt = QApplication::activeModalWidget())
            QTest::keyClick(prompt, Qt::Key_Z);
    });

    dialog.exec();

    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).value<char>(), 'Z');
}

void TestQtInputKeyDialog::closedWithoutKeyEmitsNothing()
{
    QtInputKeyDialog dialog;
    QSignalSpy spy(&dialog, &QtInputKeyDialog::key_pressed);
    dialog.show();

    dialog.close();

    QCOMPARE(spy.count(), 0);
}

ZINTARO_TEST_MAIN(TestQtInputKeyDialog)

#include "tst_qtinputkeydialog.moc"
