/*
 * Drives the options dialog through its child widgets and slots, and checks what it sends, opens
 * and traces. Several tests hand it a record with set_options, change boxes, then read the record
 * back from the save_options signal; saving without set_options first fails an assertion. Prompts
 * and message boxes block their caller, so the helpers that answer them start a timer before the
 * step that opens them. Steps that end the process run as child cases. Settings and the https
 * handler outlive a dialog, so init and cleanup reset them around each test.
 */
#include "common/settingsstore.h"
#include "testfiles.h"
#include "testmain.h"

#include "activation/qtocroptionsdialog.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

QByteArray bytesOf(const Options &options)
{
    return QByteArray(reinterpret_cast<const char *>(&options), sizeof options);
}

// Looks through the whole child tree by object name and gives null when none matches, so the names
// in the form are part of what these tests rely on.
QCheckBox *box(const QtOcrOptionsDialog &dialog, const char *name)
{
    return dialog.findChild<QCheckBox *>(QLatin1String(name));
}

QPushButton *button(const QtOcrOptionsDialog &dialog, const char *name)
{
    return dialog.findChild<QPushButton *>(QLatin1String(name));
}

// Counts how often the trace file names the function. Lines from earlier steps stay in the file,
// so a caller takes the count before and after a step and compares. The space and comma after the
// name keep a longer name with the same start from matching; a file that cannot be opened counts
// as 0.
int traceLinesOf(const char *function)
{
    QFile trace(TestFiles::traceFile());
    if (!trace.open(QIODevice::ReadOnly))
        return 0;
    return trace.readAll().count(QByteArray("TRACE_FUNC ") + function + " , ");
}

// Where a user taps: a box takes a click on its indicator or its text only,
// and a box as wide as its frame has neither at its centre.
void tap(QCheckBox *checkBox)
{
    QStyleOptionButton option;
    option.initFrom(checkBox);
    const QRect indicator =
            checkBox->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, checkBox);
    QTest::mouseClick(checkBox, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

// The record as the dialog would deliver it, read through "Save".
Options savedRecord(QtOcrOptionsDialog &dialog)
{
    Options saved;
    // The slot runs directly, so saved is filled before invokeMethod returns. The lambda refers to
    // a local variable and must be disconnected before that goes, or a later save would write to
    // it. set_options must have been called first.
    const auto connection = QObject::connect(&dialog, &QtOcrOptionsDialog::save_options,
                                             [&saved](Options options) { saved = options; });
    QMetaObject::invokeMethod(&dialog, "on_button_save_clicked");
    QObject::disconnect(connection);
    return saved;
}

// The next modal prompt gets this key, once it is on screen.
void answerKeyPromptWith(Qt::Key key, bool *answered)
{
    // Call this before the step that opens the prompt: that step blocks, and the timer fires in
    // the prompt's own event loop. answered stays unchanged if no modal widget is up, which lets
    // the test tell a missing prompt from an answered one; it must outlive the timer.
    QTimer::singleShot(0, [key, answered] {
        if (QWidget *prompt = QApplication::activeModalWidget()) {
            QTest::keyClick(prompt, key);
            *answered = true;
        }
    });
}

struct MessageBoxSeen
{
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
};

MessageBoxSeen clickAndReadMessageBox(QPushButton *opener)
{
    MessageBoxSeen seen;
    QTimer::singleShot(0, [&seen] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        seen = { box->windowTitle(), box->text(), box->standardButtons() };
        box->done(QMessageBox::Ok);
    });
    opener->click();
    return seen;
}

// The address goes in as given, so a caller passes it with its ampersands already escaped for
// HTML.
QString feedbackText(const QString &contactUrl)
{
    return QStringLiteral(
                   "<p>This is the first version of Zintaro. There may be a few bugs here and "
                   "then.</p><p> We hope you are patient with us and do not give us a bad rating, "
                   "but instead, please report all problems you find by <a href=\"%1\">clicking "
                   "here</a></p><p>Thanks!</p>")
            .arg(contactUrl);
}

// Each entry would end the test program: one quits, the other fails an assertion. ChildCase::run
// is given these names and hands back the exit code and error output, so the keys must match what
// the tests pass.
const ChildCase::Table children = {
    { QStringLiteral("quit"),
      [] {
          QtOcrOptionsDialog dialog;
          dialog.show();
          button(dialog, "btnQuit")->click();
      } },
    { QStringLiteral("saveBeforeSetOptions"),
      [] {
          QtOcrOptionsDialog dialog;
          QMetaObject::invokeMethod(&dialog, "on_button_save_clicked");
      } },
};

} // namespace

class TestQtOcrOptionsDialog : public QObject
{
    Q_OBJECT

public slots:
    // A public slot, since QtTest would run a private one as a test; QDesktopServices calls it by
    // name.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    void init();
    void cleanup();
    void formStartsWithDefaults();
    void setOptionsRunsHandlerOfEachChangedBox_data();
    void setOptionsRunsHandlerOfEachChangedBox();
    void setOptionsTurningKeystrokeOnCapturesKey();
    void uncheckingKeystrokeKeepsKey();
    void clickedChoicesAreSaved();
    void saveSendsRecordThenDone();
    void saveBeforeSetOptionsFailsAssertion();
    void minimizeClosesThenSendsDoneOnly();
    void quitEndsProcessWithStatusOne();
    void messageBoxes_data();
    void messageBoxes();
    void feedbackLinksToContactSetting();
    void moreAppsOpensStorePage_data();
    void moreAppsOpensStorePage();

private:
    QList<QUrl> m_opened;
};

void TestQtOcrOptionsDialog::init()
{
    m_opened.clear();
    QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "openUrl");
}

void TestQtOcrOptionsDialog::cleanup()
{
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    // Tests write urls/contact and urls/store; left in place they would change the rows that
    // expect the defaults.
    SettingsStore().clear();
}

void TestQtOcrOptionsDialog::formStartsWithDefaults()
{
    const QtOcrOptionsDialog dialog;

    for (const char *name : { "check_results_show_applications", "check_results_show_contacts",
                              "check_keystroke_activates_input", "check_shake_activates_input",
                              "check_learn_handwriting" })
        QVERIFY2(box(dialog, name)->isChecked(), name);
    QCOMPARE(box(dialog, "checkBox")->isChecked(), false);
    QCOMPARE(box(dialog, "checkBox")->isEnabled(), false);
    QCOMPARE(dialog.findChild<QFrame *>(QStringLiteral("frame"))->isEnabled(), true);
    // The dialog is never shown here, so isVisible() would be false for its children whatever
    // their state; isHidden() tells whether the frame was hidden explicitly.
    QCOMPARE(dialog.findChild<QFrame *>(QStringLiteral("frame_2"))->isHidden(), false);
    QCOMPARE(button(dialog, "button_save")->isEnabled(), true);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label")), nullptr);
    QCOMPARE(dialog.windowFlags() & Qt::WindowType_Mask, Qt::SplashScreen);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Set your preferences"));
}

void TestQtOcrOptionsDialog::setOptionsRunsHandlerOfEachChangedBox_data()
{
    QTest::addColumn<Options>("options");
    QTest::addColumn<QByteArray>("handler");

    // Starts from the defaults, which match the form as built, so this row changes no box. The
    // record is reset between the later rows, so those differ from the defaults in one box.
    Options record;
    QTest::newRow("nothing changed") << record << QByteArray();
    record.shake_activates_input = false;
    QTest::newRow("shake cleared")
            << record << QByteArray("on_check_shake_activates_input_stateChanged");
    record = Options();
    record.results_show_applications = false;
    QTest::newRow("applications cleared")
            << record << QByteArray("on_check_results_show_applications_stateChanged");
    record = Options();
    record.results_show_contacts = false;
    // The key has no box, so a different key runs no further handler but must still come back from
    // "Save".
    record.input_key = 0x42;
    QTest::newRow("contacts cleared, other key")
            << record << QByteArray("on_check_results_show_contacts_stateChanged");
    record = Options();
    record.keystroke_activates_input = false;
    QTest::newRow("keystroke cleared")
            << record << QByteArray("on_check_keystroke_activates_input_stateChanged");
    record = Options();
    record.learn_handwriting = false;
    QTest::newRow("learning cleared")
            << record << QByteArray("on_check_learn_handwriting_stateChanged");
}

void TestQtOcrOptionsDialog::setOptionsRunsHandlerOfEachChangedBox()
{
    QFETCH(Options, options);
    QFETCH(QByteArray, handler);
    QtOcrOptionsDialog dialog;
    const char *handlers[] = { "on_check_shake_activates_input_stateChanged",
                               "on_check_keystroke_activates_input_stateChanged",
                               "on_check_results_show_contacts_stateChanged",
                               "on_check_results_show_applications_stateChanged",
                               "on_check_learn_handwriting_stateChanged" };
    // Counted after the dialog is made, so lines traced by earlier rows or by its construction do
    // not enter the difference.
    QMap<QByteArray, int> before;
    for (const char *name : handlers)
        before[name] = traceLinesOf(name);

    dialog.set_options(options);

    // An empty handler equals none of the names, so the first row expects 0 five times; the shake
    // row expects 1 for its own handler and 0 for the other four.
    for (const char *name : handlers)
        QCOMPARE(traceLinesOf(name) - before[name], handler == name ? 1 : 0);
    QCOMPARE(bytesOf(savedRecord(dialog)), bytesOf(options));
}

void TestQtOcrOptionsDialog::setOptionsTurningKeystrokeOnCapturesKey()
{
    QtOcrOptionsDialog dialog;
    Options record;
    // The form starts with this box checked, so it has to be cleared first for the second
    // set_options to turn it on and run the handler.
    record.keystroke_activates_input = false;
    dialog.set_options(record);
    record.keystroke_activates_input = true;
    bool answered = false;
    answerKeyPromptWith(Qt::Key_A, &answered);

    dialog.set_options(record);

    QVERIFY(answered);
    record.input_key = 0x41;
    QCOMPARE(bytesOf(savedRecord(dialog)), bytesOf(record));
}

void TestQtOcrOptionsDialog::uncheckingKeystrokeKeepsKey()
{
    QtOcrOptionsDialog dialog;
    dialog.set_options(Options());
    QCheckBox *keystroke = box(dialog, "check_keystroke_activates_input");
    // Cleared and checked again so that the prompt sets a known key, 0x41; the last clearing must
    // then leave that key in the record.
    keystroke->setChecked(false);
    bool answered = false;
    answerKeyPromptWith(Qt::Key_A, &answered);
    keystroke->setChecked(true);
    QVERIFY(answered);

    keystroke->setChecked(false);

    const Options saved = savedRecord(dialog);
    QCOMPARE(saved.keystroke_activates_input, false);
    QCOMPARE(int(saved.input_key), 0x41);
}

// What a user does on screen: every box of both frames and "Save" take a
// click, and the record "Save" sends holds what was clicked.
void TestQtOcrOptionsDialog::clickedChoicesAreSaved()
{
    QtOcrOptionsDialog dialog;
    dialog.set_options(Options());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    for (const char *name : { "check_results_show_applications", "check_results_show_contacts",
                              "check_shake_activates_input", "check_keystroke_activates_input",
                              "check_learn_handwriting" })
        tap(box(dialog, name));
    // The loop has cleared all five boxes. Checking the keystroke box again opens a prompt, so the
    // answer is armed here, and the record should hold that one box as true, the key as 0x42 and
    // the other four boxes as false.
    bool answered = false;
    answerKeyPromptWith(Qt::Key_B, &answered);
    tap(box(dialog, "check_keystroke_activates_input"));
    QVERIFY(answered);
    QSignalSpy saved(&dialog, &QtOcrOptionsDialog::save_options);

    QTest::mouseClick(button(dialog, "button_save"), Qt::LeftButton);

    QCOMPARE(saved.count(), 1);
    const Options sent = saved.first().first().value<Options>();
    QCOMPARE(sent.results_show_applications, false);
    QCOMPARE(sent.results_show_contacts, false);
    QCOMPARE(sent.shake_activates_input, false);
    QCOMPARE(sent.keystroke_activates_input, true);
    QCOMPARE(sent.learn_handwriting, false);
    QCOMPARE(int(sent.input_key), 0x42);
}

void TestQtOcrOptionsDialog::saveSendsRecordThenDone()
{
    QtOcrOptionsDialog dialog;
    Options record;
    record.results_show_contacts = false;
    record.input_key = 0xA7;
    dialog.set_options(record);
    // Both signals write to one list, which shows their order; two separate spies would show only
    // their counts.
    QStringList events;
    Options sent;
    connect(&dialog, &QtOcrOptionsDialog::save_options, [&](Options options) {
        events << QStringLiteral("save_options");
        sent = options;
    });
    connect(&dialog, &QtOcrOptionsDialog::done, [&] { events << QStringLiteral("done"); });

    QVERIFY(QMetaObject::invokeMethod(&dialog, "on_button_save_clicked"));

    QCOMPARE(events, QStringList({ QStringLiteral("save_options"), QStringLiteral("done") }));
    QCOMPARE(bytesOf(sent), bytesOf(record));
}

void TestQtOcrOptionsDialog::saveBeforeSetOptionsFailsAssertion()
{
    const ChildCase::Result result =
            ChildCase::run(QStringLiteral("saveBeforeSetOptions"), QDir::currentPath());

    QCOMPARE(result.crashed, false);
    // An exit status keeps only its low eight bits: 1234 - 4 * 256 = 210. crashed is false because
    // the failed assertion ends the process with an exit code, not a signal.
    QCOMPARE(result.exitCode, 1234 % 256);
    QVERIFY(result.err.contains("ERROR!! Assertion m_is_initialized failed"));
}

void TestQtOcrOptionsDialog::minimizeClosesThenSendsDoneOnly()
{
    QtOcrOptionsDialog dialog;
    dialog.set_options(Options());
    dialog.show();
    QSignalSpy saved(&dialog, &QtOcrOptionsDialog::save_options);
    // Holds one entry for each done signal. A single false shows both that done came once and that
    // the dialog was already closed by then.
    QList<bool> visibleAtDone;
    connect(&dialog, &QtOcrOptionsDialog::done, [&] { visibleAtDone << dialog.isVisible(); });

    QTest::mouseClick(button(dialog, "button_close"), Qt::LeftButton);

    QCOMPARE(visibleAtDone, QList<bool>({ false }));
    QCOMPARE(saved.count(), 0);
}

void TestQtOcrOptionsDialog::quitEndsProcessWithStatusOne()
{
    const ChildCase::Result result = ChildCase::run(QStringLiteral("quit"), QDir::currentPath());

    QCOMPARE(result.crashed, false);
    QCOMPARE(result.exitCode, 1);
}

void TestQtOcrOptionsDialog::messageBoxes_data()
{
    QTest::addColumn<QByteArray>("buttonName");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    QTest::newRow("Help") << QByteArray("btnHelp") << QStringLiteral("Help")
                          << QStringLiteral("All you have to do is shake your phone, use your "
                                            "finger or stylus to trace the first letter of the "
                                            "contact or app you wish to open, and press Done!");
    QTest::newRow("Problems") << QByteArray("btnProblems")
                              << QStringLiteral("Problems/Suggestions?")
                              << feedbackText(QStringLiteral("https://www.example.org/contact/"));
}

void TestQtOcrOptionsDialog::messageBoxes()
{
    QFETCH(QByteArray, buttonName);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QtOcrOptionsDialog dialog;
    dialog.show();

    const MessageBoxSeen seen = clickAndReadMessageBox(button(dialog, buttonName.constData()));

    QCOMPARE(seen.title, title);
    QCOMPARE(seen.text, text);
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestQtOcrOptionsDialog::feedbackLinksToContactSetting()
{
    // Written before the dialog is made, so it is in place whenever the dialog reads it. The bare
    // ampersand must come back escaped in the link, as the text is HTML.
    SettingsStore().setValue(QStringLiteral("urls/contact"),
                             QStringLiteral("https://help.example.net/write?to=us&lang=en"));
    QtOcrOptionsDialog dialog;
    dialog.show();

    const MessageBoxSeen seen = clickAndReadMessageBox(button(dialog, "btnProblems"));

    QCOMPARE(seen.text,
             feedbackText(QStringLiteral("https://help.example.net/write?to=us&amp;lang=en")));
}

void TestQtOcrOptionsDialog::moreAppsOpensStorePage_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QUrl>("opened");

    QTest::newRow("default") << QString()
                             << QUrl(QStringLiteral("https://store.example.org/publisher/Morvane"));
    QTest::newRow("from settings")
            << QStringLiteral("https://apps.example.com/publisher/Morvane")
            << QUrl(QStringLiteral("https://apps.example.com/publisher/Morvane"));
}

void TestQtOcrOptionsDialog::moreAppsOpensStorePage()
{
    QFETCH(QString, setting);
    QFETCH(QUrl, opened);
    // An empty setting stands for no setting: it is not written, so the lookup finds no value and
    // the default applies.
    if (!setting.isEmpty())
        SettingsStore().setValue(QStringLiteral("urls/store"), setting);
    QtOcrOptionsDialog dialog;
    dialog.show();

    button(dialog, "btnMoreApps")->click();

    QCOMPARE(m_opened, QList<QUrl>({ opened }));
    QVERIFY(dialog.isVisible());
}

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestQtOcrOptionsDialog, children)

#include "tst_qtocroptionsdialog.moc"
