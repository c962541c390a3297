/*
 * Drives the controller QtWriteDialog by its slots, buttons, keys and a fake accelerometer file,
 * and judges it by the windows on screen, the trace file and what started programs write.
 * initTestCase() points the environment to a temporary folder with three desktop files, which has
 * to happen before a controller is built. init() empties settings and trace, so a test that does
 * not want the introduction box marks it as seen before building its controller. Windows are
 * looked up by class name among the top-level widgets, so a controller must be alive at that time.
 * Two cases run in child processes, because they are about what outlasts a process.
 */
#include "app/qtwritedialog.h"
#include "common/settingsstore.h"
#include "catalogue/qtselectapplicationdialog.h"
#include "input/ocr.h"
#include "input/qtocrinputdialog.h"
#include "launchersettings.h"
#include "processstat.h"
#include "strokes.h"
#include "testfiles.h"
#include "testmain.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>

#include <csignal>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

// Finds hidden windows too, and also objects of derived classes. It takes the first match, so a
// test keeps one controller alive at a time. Null when there is none.
QWidget *topLevel(const char *className)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits(className))
            return widget;
    }
    return nullptr;
}

// Callers use the result unchecked, so a controller must exist.
QtOcrInputDialog *inputLayer()
{
    return static_cast<QtOcrInputDialog *>(topLevel("QtOcrInputDialog"));
}

// False both for a hidden window and for one that does not exist.
bool isShown(const char *className)
{
    QWidget *widget = topLevel(className);
    return widget && widget->isVisible();
}

// Comparing this with a list of one window checks two things at once: that window is up, and
// nothing else is.
QList<QWidget *> visibleTopLevels()
{
    QList<QWidget *> visible;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            visible << widget;
    }
    return visible;
}

// init() removes the trace file, so the count covers the current row alone. Needles for functions
// end in a space, which keeps a longer name with the same beginning from being counted.
int traceCount(const QByteArray &needle)
{
    return readFile(TestFiles::traceFile()).count(needle);
}

// Records and dismisses every message box that comes up, also the ones shown
// inside a constructor.
class MessageBoxWatcher : public QObject
{
public:
    // A modal box runs an event loop of its own, and the timer fires inside it. That is how a box
    // can be answered while the constructor that shows it is still waiting.
    MessageBoxWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // Null when no modal window is up or when it is not a message box; the next tick looks
            // again.
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // Everything is noted before the click, which closes the box.
            titles << box->windowTitle();
            texts << box->text();
            buttons << box->standardButtons();
            hadDefault << (box->defaultButton() != nullptr);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        m_timer.start(20);
    }

    // The four lists grow together: entries with the same index belong to the same box.
    QStringList titles;
    QStringList texts;
    QList<QMessageBox::StandardButtons> buttons;
    QList<bool> hadDefault;

private:
    QTimer m_timer;
};

// Presses the button without the mouse, so the window need not be visible. The name must exist,
// since the result of the search is not checked.
void click(QWidget *window, const char *name)
{
    window->findChild<QAbstractButton *>(QLatin1String(name))->click();
}

// A user who keeps applications only, turns shake off and the activation key
// to A in the preferences, and saves.
void changePreferences()
{
    // Has to come before the controller: on a first run its constructor would wait for an answer
    // to the introduction, and nobody is here to give one.
    LauncherSettings::setIntroductionSeen();
    QtWriteDialog controller;
    QMetaObject::invokeMethod(&controller, "show_options");
    QWidget *preferences = topLevel("QtOcrOptionsDialog");
    // Any status but 0 makes the parent's comparison fail.
    if (!preferences || !QTest::qWaitForWindowExposed(preferences))
        std::exit(2);
    click(preferences, "check_results_show_contacts");
    click(preferences, "check_shake_activates_input");
    // Switches the key off, so that the second click below switches it on again and asks for a new
    // key.
    click(preferences, "check_keystroke_activates_input");
    // Queued before the click, because that click does not return until the question for the key
    // is answered. The timer fires inside the question's event loop and presses A there.
    QTimer::singleShot(0, [] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_A); });
    click(preferences, "check_keystroke_activates_input");
    click(preferences, "button_save");
}

const ChildCase::Table Children = {
    { "change-preferences", changePreferences },
    { "start-and-end",
      [] {
          LauncherSettings::setIntroductionSeen();
          QtWriteDialog controller;
          // The slot is found by name at run time, so the argument types must be spelled as in its
          // declaration.
          QMetaObject::invokeMethod(
                  &controller, "do_start_application", Q_ARG(QString, "Sleeper"),
                  Q_ARG(std::string, "sh -c \"echo $$ > started.pid; exec sleep 30\""));
          // The controller must not go before the program is running, or the test would say
          // nothing about outliving it. When the body returns, the controller is destroyed while
          // sleep still has most of its 30 seconds left.
          if (!QTest::qWaitFor(
                      [] {
                          return TestFiles::readFile(QStringLiteral("started.pid")).endsWith('\n');
                      },
                      20000))
              std::exit(2);
      } },
};

} // namespace

class TestQtWriteDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_folder.isValid());
        QDir(m_folder.path()).mkpath(QStringLiteral("applications"));
        m_applications = m_folder.filePath(QStringLiteral("applications"));
        m_accelerometer = m_folder.filePath(QStringLiteral("coord"));
        m_contacts = m_folder.filePath(QStringLiteral("contacts"));
        m_marker = m_folder.filePath(QStringLiteral("marker"));
        qputenv("ZINTARO_APPLICATIONS_DIR", m_applications.toLocal8Bit());
        qputenv("ZINTARO_CONTACTS_DIR", m_contacts.toLocal8Bit());
        qputenv("ZINTARO_ACCELEROMETER_FILE", m_accelerometer.toLocal8Bit());
        // Nothing of this machine's desktop, its dialers included.
        qputenv("XDG_DATA_DIRS", m_folder.filePath(QStringLiteral("empty")).toLocal8Bit());
        qputenv("XDG_CONFIG_DIRS", m_folder.filePath(QStringLiteral("empty")).toLocal8Bit());
        Ocr::m_data_path = QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString();

        // Desktop files are UTF-8, and the command's bytes must reach the
        // program as they are, whatever the locale.
        const QByteArray folder = m_folder.path().toLocal8Bit() + "/Caf\xc3\xa9";
        // Folder and script are made through the bytes of their paths, since é is written here as
        // the two bytes c3 a9 whatever the locale.
        const QByteArray dump = folder + "/dump-arguments";
        mkdir(folder.constData(), 0700);
        std::ofstream(dump.constData())
                << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                << m_marker.toStdString() << "'\n";
        chmod(dump.constData(), 0700);
        // The three entries begin with different letters, so A, B or Q picks out one of them. The
        // last argument, a lone e9, is not valid UTF-8 and must arrive unchanged.
        QVERIFY(writeFile(m_applications + QStringLiteral("/arguments.desktop"),
                          "[Desktop Entry]\nName=Arguments\nExec=" + dump
                                  + " \"two words\" \"\"\"quoted\"\"\" plain %U \xe9\n"));
        // Without an Exec line the entry is listed, but its command is empty.
        QVERIFY(writeFile(m_applications + QStringLiteral("/broken.desktop"),
                          "[Desktop Entry]\nName=Broken\n"));
        // The group header is missing, and the entry still has to appear as Query.
        QVERIFY(writeFile(m_applications + QStringLiteral("/query.desktop"),
                          "Name=Query\nExec=/bin/true\n"));
    }

    void init()
    {
        // Makes each row a first run until the test says otherwise.
        SettingsStore().clear();
        QFile::remove(TestFiles::traceFile());
        QFile::remove(m_accelerometer);
    }

    void introductionOnFirstRunOnly_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("first run") << QVariant() << true;
        QTest::newRow("zero") << QVariant(0) << true;
        // Text that is no number reads as 0, so it counts as not seen.
        QTest::newRow("not a number") << QVariant(QStringLiteral("yes")) << true;
        QTest::newRow("seen before") << QVariant(1) << false;
    }

    void introductionOnFirstRunOnly()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        {
            SettingsStore settings;
            settings.clear();
            // An invalid QVariant stands for a key that is absent, so the first row stores
            // nothing.
            if (stored.isValid())
                settings.setValue(QStringLiteral("new"), stored);
        }

        // Must exist before the controller, whose constructor shows the box.
        MessageBoxWatcher watcher;
        QtWriteDialog controller;

        QCOMPARE(watcher.titles.size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(watcher.titles.first(), QStringLiteral("Introduction"));
            QCOMPARE(watcher.texts.first(),
                     QStringLiteral("It seems that you are using this app for the first time. All "
                                    "you have to do "
                                    "is shake your phone, use your finger or stylus to trace the "
                                    "first letter of "
                                    "the contact or app you wish to open, and press Done!"));
            QCOMPARE(watcher.buttons.first(), QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        // Whatever was stored before, the key is now 1 and the next run shows no introduction.
        QCOMPARE(SettingsStore().value(QStringLiteral("new")).toInt(), 1);
        QVERIFY(visibleTopLevels().isEmpty());
    }

    void keysAreConsumedAtRestAndPassWhileTheLayerIsUp()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        // Installed on the application, the controller sees the keys meant for any widget, here
        // those typed into the line edit.
        qApp->installEventFilter(&controller);
        QLineEdit edit;

        // None of these is the activation key, which is 1 by default; they are swallowed all the
        // same and open nothing.
        QTest::keyClicks(&edit, QStringLiteral("ab2"));
        QCOMPARE(edit.text(), QString());
        QVERIFY(!isShown("QtOcrInputDialog"));

        // The activation key opens the layer and is swallowed too, so no 1 appears in the line
        // edit.
        QTest::keyClick(&edit, Qt::Key_1);
        QCOMPARE(edit.text(), QString());
        QVERIFY(isShown("QtOcrInputDialog"));
        QVERIFY(inputLayer()->isActive());

        // With the layer up, the same filter lets the keys through.
        QTest::keyClicks(&edit, QStringLiteral("ab"));
        QCOMPARE(edit.text(), QStringLiteral("ab"));
        qApp->removeEventFilter(&controller);
    }

    void activationKeyOnTheControllerItself()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        // No filter is installed here: the keys go to the controller as the widget that receives
        // them.
        QTest::keyClick(&controller, Qt::Key_A);
        QVERIFY(!isShown("QtOcrInputDialog"));
        QTest::keyClick(&controller, Qt::Key_1);
        QVERIFY(isShown("QtOcrInputDialog"));
    }

    void oneShakeOpensTheLayerOnceHoweverOftenPreferencesOpened()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        // If each opening connected the shake once more, a single shake would open the layer
        // several times, and the trace count below would be more than 1.
        for (int i = 0; i < 3; ++i) {
            QVERIFY(QMetaObject::invokeMethod(&controller, "show_options"));
            QVERIFY(isShown("QtOcrOptionsDialog"));
            QVERIFY(QMetaObject::invokeMethod(&controller, "show_me"));
        }
        QVERIFY(shake());
        QVERIFY(isShown("QtOcrInputDialog"));
        QCOMPARE(traceCount("TRACE_FUNC show_input_layer "), 1);
        QVERIFY(!isShown("QtOcrOptionsDialog"));
    }

    // Saved in one run, in force in the next: the boxes show them, the key
    // and the shake do what they say, and the chooser lists the kinds kept.
    void savedPreferencesLastAfterARestart()
    {
        QVERIFY(writeFile(m_contacts + QStringLiteral("/quinn.vcf"),
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Quinn\r\nTEL:+1\r\nEND:VCARD\r\n"));
        // Removes the contact even when a check below ends the test early; left in place, it would
        // be a fourth row for tests that expect three.
        const auto removeContact =
                qScopeGuard([this] { QFile::remove(m_contacts + QStringLiteral("/quinn.vcf")); });
        // The settings are written by another process, which has ended by the time the controller
        // below reads them.
        QCOMPARE(ChildCase::run(QStringLiteral("change-preferences"), QDir::currentPath()).exitCode,
                 0);

        // The introduction is not marked as seen here: the child did that, and its settings are
        // still in force.
        QtWriteDialog controller;
        QWidget *preferences = topLevel("QtOcrOptionsDialog");
        const auto checked = [preferences](const char *name) {
            return preferences->findChild<QAbstractButton *>(QLatin1String(name))->isChecked();
        };
        QVERIFY(checked("check_results_show_applications"));
        QVERIFY(!checked("check_results_show_contacts"));
        QVERIFY(!checked("check_shake_activates_input"));
        QVERIFY(checked("check_keystroke_activates_input"));
        // The readings are still taken with shaking off, so shake() succeeds, but no layer may
        // open.
        QVERIFY(shake());
        QCOMPARE(traceCount("TRACE_FUNC show_input_layer "), 0);
        // The old key must have lost its effect before the new one is tried.
        QTest::keyClick(&controller, Qt::Key_1);
        QVERIFY(!isShown("QtOcrInputDialog"));
        QTest::keyClick(&controller, Qt::Key_A);
        QVERIFY(isShown("QtOcrInputDialog"));
        // Query and Quinn both begin with Q, so a list with Query alone shows that contacts were
        // left out, not that the letter filtered them.
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'Q')));
        // The catalogue is built on a thread of its own, and may not be yet.
        QTRY_COMPARE(visibleRows(topLevel("QtSelectApplicationDialog")
                                         ->findChild<QListWidget *>(QStringLiteral("listWidget"))),
                     QStringList({ "Query" }));
    }

    // A key the user turned off opens nothing.
    void keystrokeTurnedOffOpensNothing()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        Options options;
        options.keystroke_activates_input = false;
        // Hands the options to the slot directly, without going through the preferences window.
        QVERIFY(QMetaObject::invokeMethod(&controller, "save_options", Q_ARG(Options, options)));
        QTest::keyClick(&controller, Qt::Key_1);
        QVERIFY(!isShown("QtOcrInputDialog"));
    }

    void savedOptionsSwitchShakesOffAndOn()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        Options options;
        options.shake_activates_input = false;
        QVERIFY(QMetaObject::invokeMethod(&controller, "save_options", Q_ARG(Options, options)));
        // Reading the file goes on while shakes are off; the trace shows that nothing came of it.
        QVERIFY(shake());
        QCOMPARE(traceCount("TRACE_FUNC show_input_layer "), 0);

        options.shake_activates_input = true;
        // Saved twice on purpose: switching on what is already on must not make one shake count
        // double.
        QVERIFY(QMetaObject::invokeMethod(&controller, "save_options", Q_ARG(Options, options)));
        QVERIFY(QMetaObject::invokeMethod(&controller, "save_options", Q_ARG(Options, options)));
        QVERIFY(shake());
        QCOMPARE(traceCount("TRACE_FUNC show_input_layer "), 1);
    }

    // Each button leads to the state the controller's table gives it; the
    // previous window is hidden whenever another one is shown.
    void buttonsMoveBetweenTheLayers()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        // Hides the function of the same name above: this one takes a window's class name and uses
        // the mouse. The event goes straight to the button, so it also works on the controller,
        // which is itself not shown.
        const auto click = [](const char *window, const char *button) {
            QTest::mouseClick(
                    topLevel(window)->findChild<QPushButton *>(QString::fromLatin1(button)),
                    Qt::LeftButton);
        };

        // The list holds the layer alone, so the controller's own window has stayed hidden.
        click("QtWriteDialog", "button_show_input_layer");
        QCOMPARE(visibleTopLevels(), QList<QWidget *> { topLevel("QtOcrInputDialog") });
        QVERIFY(inputLayer()->isActive());

        click("QtOcrInputDialog", "button_options");
        QCOMPARE(visibleTopLevels(), QList<QWidget *> { topLevel("QtOcrOptionsDialog") });
        QVERIFY(topLevel("QtOcrOptionsDialog")->windowState() & Qt::WindowFullScreen);
        QVERIFY(!inputLayer()->isActive());

        click("QtOcrOptionsDialog", "button_close");
        QVERIFY(visibleTopLevels().isEmpty());

        click("QtWriteDialog", "button_show_input_layer");
        // Nothing was drawn, so Done submits a blank, and the log shows a space between the
        // quotes.
        click("QtOcrInputDialog", "button_done");
        QCOMPARE(visibleTopLevels(), QList<QWidget *> { topLevel("QtSelectApplicationDialog") });
        QCOMPARE(controller.findChild<QPlainTextEdit *>(QStringLiteral("edit_log"))->toPlainText(),
                 QStringLiteral("User submitted ' '"));

        click("QtSelectApplicationDialog", "button_write");
        QCOMPARE(visibleTopLevels(), QList<QWidget *> { topLevel("QtOcrInputDialog") });

        // Submitting from the open layer hides it and brings up the chooser, whose close button
        // then leads back to rest.
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'Q')));
        click("QtSelectApplicationDialog", "button_close");
        QVERIFY(visibleTopLevels().isEmpty());
    }

    void submittedLetterShowsTheChooserFullScreen()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        // No entry begins with Z. Instead of an empty list, the chooser then shows all of its
        // rows.
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'Z')));

        QWidget *chooser = topLevel("QtSelectApplicationDialog");
        QVERIFY(chooser->isVisible());
        QTRY_VERIFY(chooser->windowState() & Qt::WindowFullScreen);
        QVERIFY(!isShown("QtOcrInputDialog"));
        QCOMPARE(visibleTopLevels().size(), 1);
        QCOMPARE(controller.findChild<QPlainTextEdit *>(QStringLiteral("edit_log"))->toPlainText(),
                 QStringLiteral("User submitted 'Z'"));
        const auto *list = chooser->findChild<QListWidget *>(QStringLiteral("listWidget"));
        // Three is the number of desktop files written by initTestCase(). The wait is for the
        // catalogue, which is filled in the background.
        QTRY_COMPARE(list->count(), 3);
        for (int row = 0; row < list->count(); ++row)
            QVERIFY(!list->item(row)->isHidden());
    }

    void peekShowsEveryRowFullScreen()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        // Narrows the list to one row first, so that the peek has a filter to undo.
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'Q')));
        QWidget *chooser = topLevel("QtSelectApplicationDialog");
        const auto *list = chooser->findChild<QListWidget *>(QStringLiteral("listWidget"));
        QTRY_COMPARE(visibleRows(list), QStringList { QStringLiteral("Query") });

        QTest::mouseClick(controller.findChild<QPushButton *>(QStringLiteral("button_peek")),
                          Qt::LeftButton);
        QVERIFY(chooser->isVisible());
        QVERIFY(chooser->windowState() & Qt::WindowFullScreen);
        QCOMPARE(visibleRows(list).size(), 3);
    }

    // The entry tapped after "Done!" names the letter the user meant by
    // that ink; nothing else teaches, and with learning off nothing does.
    void tapTeachesTheLetterOfTheInkRead_data()
    {
        QTest::addColumn<bool>("learning");
        QTest::addColumn<bool>("peekFirst");
        QTest::addColumn<int>("taught");

        QTest::newRow("tap after Done!") << true << false << 1;
        QTest::newRow("learning off") << false << false << 0;
        // Ink was read here too, but the chooser was closed and opened again by the peek button,
        // so the tap no longer belongs to that ink.
        QTest::newRow("chooser opened without ink") << true << true << 0;
    }

    void tapTeachesTheLetterOfTheInkRead()
    {
        QFETCH(bool, learning);
        QFETCH(bool, peekFirst);
        QFETCH(int, taught);
        LauncherSettings::setIntroductionSeen();
        Options options;
        options.learn_handwriting = learning;
        // Stored before the controller is built, so it starts with learning on or off as the row
        // asks.
        SettingsStore().writeOptions(options);
        // Declared before the controller and therefore run after the controller is gone, so it
        // also clears what that wrote and the next row starts with no examples.
        const auto forget =
                qScopeGuard([] { LetterExamples(LetterExamples::defaultFileName()).forget(); });
        QtWriteDialog controller;
        click(topLevel("QtWriteDialog"), "button_show_input_layer");
        const QVector<Strokes::Polyline> ink = Strokes::letter('T');
        // The ink is a T while the entry tapped below is Query: the two differ so that the test
        // can tell which letter the ink is filed under.
        Strokes::draw(inputLayer()->findChild<QWidget *>(QStringLiteral("ocr_widget")), ink);
        click(topLevel("QtOcrInputDialog"), "button_done");
        if (peekFirst) {
            click(topLevel("QtSelectApplicationDialog"), "button_close");
            QTest::mouseClick(controller.findChild<QPushButton *>(QStringLiteral("button_peek")),
                              Qt::LeftButton);
        }

        tap("Query");

        // Read afresh from the file, so the example must have been saved and not just kept in
        // memory.
        const LetterExamples learnt(LetterExamples::defaultFileName());
        QCOMPARE(learnt.of('Q').size(), taught);
        if (taught)
            QCOMPARE(learnt.of('Q').first(), ink);
        QVERIFY(learnt.of('T').isEmpty());
    }

    void turningLearningOffForgetsWhatWasLearnt()
    {
        LauncherSettings::setIntroductionSeen();
        // One stroke of a single point is enough to have a file that can be forgotten.
        LetterExamples(LetterExamples::defaultFileName()).add('W', { { QPoint(1, 2) } });
        QtWriteDialog controller;
        Options options;
        options.learn_handwriting = false;

        QVERIFY(QMetaObject::invokeMethod(&controller, "save_options", Q_ARG(Options, options)));

        // The file itself must be gone, not merely emptied.
        QVERIFY(!QFileInfo::exists(LetterExamples::defaultFileName()));
        QVERIFY(LetterExamples(LetterExamples::defaultFileName()).isEmpty());
    }

    void tappedEntryStartsItsCommandWithoutAShell()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'A')));
        tap("Arguments");

        QVERIFY(visibleTopLevels().isEmpty());
        // One line for each argument: the plain quotes are gone, the tripled ones leave a quote,
        // %U is dropped and the byte e9 is unchanged. The script writes straight into the marker,
        // so the comparison is repeated until the content is complete.
        QTRY_COMPARE(readFile(m_marker), QByteArray("two words\n\"quoted\"\nplain\n\xe9\n"));
        QCOMPARE(traceCount("\"QWD-SA-1\""), 1);
        // A start that worked takes the program to rest exactly once.
        QCOMPARE(traceCount("TRACE_FUNC show_me "), 1);
    }

    void emptyCommandLeavesTheChooserUp()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'B')));
        tap("Broken");
        QVERIFY(isShown("QtSelectApplicationDialog"));
        // The tap is traced just as for a command that starts; the difference is that show_me does
        // not follow.
        QCOMPARE(traceCount("\"QWD-SA-1\""), 1);
        QCOMPARE(traceCount("TRACE_FUNC show_me "), 0);
    }

    // One kind of box for whatever cannot start: it names what was tapped
    // and why, and blocks nothing. Here the system bus is out of reach.
    void whatCannotStartSaysSoInABox_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("missing program")
                << QStringLiteral("applications/gone.desktop")
                << QByteArray("[Desktop Entry]\nName=Gone\nExec=/no/such/program --now\n")
                << QStringLiteral("Application not started")
                << QStringLiteral("\"Gone\" could not be started: /no/such/program: No such file "
                                  "or directory.");
        QTest::newRow("call without telephony")
                << QStringLiteral("contacts/greta.vcf")
                << QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Greta\r\nTEL:+123\r\nEND:VCARD\r\n")
                << QStringLiteral("Call not placed")
                << QStringLiteral("The call could not be placed: no telephony service was found "
                                  "(no call service, no application for tel: addresses, no "
                                  "ModemManager).");
    }

    void whatCannotStartSaysSoInABox()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        QFETCH(QString, title);
        QFETCH(QString, text);
        const QString path = m_folder.filePath(file);
        // Written before the controller, whose catalogue has to list it.
        QVERIFY(writeFile(path, content));
        // Runs at the end of each row, since a leftover entry would change the number of rows
        // other tests expect.
        const auto remove = qScopeGuard([&path] { QFile::remove(path); });
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        // Both names, Gone and Greta, begin with G, so one letter serves the two rows.
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'G')));
        tap(content.contains("VCARD") ? "Greta" : "Gone");

        // The box is a child of the controller and is destroyed with it.
        const QList<QMessageBox *> boxes = controller.findChildren<QMessageBox *>();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes.first()->windowTitle(), title);
        QCOMPARE(boxes.first()->text(), text);
        QVERIFY(boxes.first()->isVisible());
        QVERIFY(!boxes.first()->isModal());
        // The chooser has been put away, so the box is the one window left.
        QCOMPARE(visibleTopLevels(), QList<QWidget *>({ boxes.first() }));
    }

    // The launcher may end with its controller, be killed or restarted: what
    // it started runs on, in a session of its own.
    void startedApplicationOutlivesTheController()
    {
        // When this returns, the process that held the controller has ended too, and not the
        // controller alone.
        const ChildCase::Result result =
                ChildCase::run(QStringLiteral("start-and-end"), QDir::currentPath());
        QCOMPARE(result.exitCode, 0);
        const pid_t started = readFile(QStringLiteral("started.pid")).trimmed().toInt();
        // Checked before the kill below, where 0 or a negative number would address a group of
        // processes.
        QVERIFY(started > 0);
        // Read before the kill, after which there would be no running process to describe. The
        // kill in turn precedes the checks, so a failed one leaves no sleeping program behind.
        const ProcessStat status = ProcessStat::of(started);
        kill(started, SIGKILL);
        QVERIFY(status.isRunning());
        QVERIFY(status.session != getsid(0));
    }

    // The window manager's close button: the chooser and the preferences go
    // to rest as by their Minimize, the layer is left as by its Minimize, and
    // a shake opens the layer again.
    void closedWindowsReturnToRest_data()
    {
        // Each slot opens the window named beside it.
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QByteArray>("window");
        QTest::newRow("chooser") << QByteArray("on_button_peek_clicked")
                                 << QByteArray("QtSelectApplicationDialog");
        QTest::newRow("preferences")
                << QByteArray("show_options") << QByteArray("QtOcrOptionsDialog");
        QTest::newRow("input layer")
                << QByteArray("show_input_layer") << QByteArray("QtOcrInputDialog");
    }

    void closedWindowsReturnToRest()
    {
        QFETCH(QByteArray, slot);
        QFETCH(QByteArray, window);
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        qApp->installEventFilter(&controller);
        QVERIFY(QMetaObject::invokeMethod(&controller, slot.constData()));
        // The native window has to be there before it can be closed through its handle.
        QVERIFY(QTest::qWaitForWindowExposed(topLevel(window.constData())));

        // Closes the native window as a window manager would, not through a button of the dialog.
        topLevel(window.constData())->windowHandle()->close();
        qApp->removeEventFilter(&controller);

        QVERIFY(visibleTopLevels().isEmpty());
        QCOMPARE(inputLayer()->isActive(), false);
        // Chooser and preferences come to rest by way of show_me, traced once; the layer goes
        // without it, so its count stays 0.
        QCOMPARE(traceCount("TRACE_FUNC show_me "), window == "QtOcrInputDialog" ? 0 : 1);
        // Closing must not leave the controller in a state where shakes go unheard.
        QVERIFY(shake());
        QVERIFY(isShown("QtOcrInputDialog"));
    }

    // The picture behind the layer is the screen as the user left it: one
    // taken while the chooser is up would show the chooser.
    void layerKeepsThePictureTakenAtRest()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        auto *layer = inputLayer();
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'A')));
        // Plain red serves as a mark: the pixel at (3, 3) tells whether the layer still draws this
        // picture or has replaced it.
        QPixmap left(QGuiApplication::primaryScreen()->size());
        left.fill(Qt::red);
        layer->setBackground(left);

        QWidget *chooser = topLevel("QtSelectApplicationDialog");
        QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("button_write")),
                          Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(layer));
        // Opened from the chooser, the layer has taken no new picture, so the red is still there.
        QCOMPARE(layer->grab().toImage().pixel(3, 3), QColor(Qt::red).rgb());

        // The Control key sends the layer to rest. Opening it from there has to replace the
        // picture, so the red set once more must be gone afterwards.
        QTest::keyClick(layer, Qt::Key_Control);
        layer->setBackground(left);
        QVERIFY(QMetaObject::invokeMethod(&controller, "show_input_layer"));
        QVERIFY(layer->grab().toImage().pixel(3, 3) != QColor(Qt::red).rgb());
    }

    // A capture that fails at an opening (the offscreen platform's always
    // does) leaves the layer and the chooser see-through over the live
    // screen, instead of drawing a picture that is not there.
    void nullCaptureShowsTheLiveScreen()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        auto *layer = inputLayer();
        auto *chooser =
                static_cast<QtSelectApplicationDialog *>(topLevel("QtSelectApplicationDialog"));
        QPixmap left(QGuiApplication::primaryScreen()->size());
        left.fill(Qt::red);
        // Layer and chooser both start out with a picture to draw, so being see-through afterwards
        // can only come from the failed capture.
        layer->setBackground(left);
        chooser->setOverLiveScreen(false);
        QVERIFY(!layer->isOverLiveScreen());

        QVERIFY(QMetaObject::invokeMethod(&controller, "show_input_layer"));
        QVERIFY(QTest::qWaitForWindowExposed(layer));
        QVERIFY(layer->isOverLiveScreen());
        // Without an alpha channel in the window's format, its see-through parts could not let the
        // screen show.
        QVERIFY(layer->windowHandle()->requestedFormat().hasAlpha());
        QVERIFY(chooser->testAttribute(Qt::WA_TranslucentBackground));
    }

    // A resident program submits letters all day: the log keeps the last
    // hundred and no history to undo them.
    void logKeepsTheLastLetters()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        // The letters run from A to Z and start again. Of 105 lines the first five, A to E, fall
        // out, so the oldest one kept is number 5 counted from 0, an F.
        for (int i = 0; i < 105; ++i)
            QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted",
                                              Q_ARG(char, char('A' + i % 26))));
        auto *log = controller.findChild<QPlainTextEdit *>(QStringLiteral("edit_log"));
        QCOMPARE(log->blockCount(), 100);
        QCOMPARE(log->document()->firstBlock().text(), QStringLiteral("User submitted 'F'"));
        QVERIFY(!log->document()->isUndoAvailable());
    }

    // At rest nothing of the program is on screen, and nothing of what
    // showed it stays: neither the picture behind the layer nor its pixels.
    void restLetsGoOfThePicture()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        auto *layer = inputLayer();
        QVERIFY(QMetaObject::invokeMethod(&controller, "show_input_layer"));
        QVERIFY(QTest::qWaitForWindowExposed(layer));
        QPixmap left(QGuiApplication::primaryScreen()->size());
        left.fill(Qt::red);
        layer->setBackground(left);
        // Makes sure the red was really drawn; otherwise its absence at the end would prove
        // nothing.
        QCOMPARE(layer->grab().toImage().pixel(3, 3), QColor(Qt::red).rgb());

        QTest::keyClick(layer, Qt::Key_Control);
        // The native window is given up, and its pixels with it. This may happen a little after
        // the key, so it is waited for.
        QTRY_VERIFY(!layer->windowHandle());
        QVERIFY(layer->grab().toImage().pixel(3, 3) != QColor(Qt::red).rgb());
    }

    // A box left open would sit over the layer and block every other window.
    void helpBoxClosesWhenTheLayerOpens()
    {
        LauncherSettings::setIntroductionSeen();
        QtWriteDialog controller;
        QVERIFY(QMetaObject::invokeMethod(&controller, "show_options"));
        // Turns null by itself when the box is deleted, so the timer does not touch an object that
        // is gone.
        QPointer<QMessageBox> box;
        bool boxGone = false;
        QTimer requester;
        connect(&requester, &QTimer::timeout, this, [&] {
            if (box) {
                box->reject(); // only reached when opening the layer left it open
                return;
            }
            // The first tick that finds the box remembers it and opens the layer from within the
            // box's own event loop.
            box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            QVERIFY(QMetaObject::invokeMethod(&controller, "show_input_layer"));
            // Looked at right after the call: the box must be closed by the time the slot returns.
            boxGone = !box->isVisible();
        });
        requester.start(50);
        // Does not return until the help box is closed, which is why the timer has to be running
        // already.
        QTest::mouseClick(
                topLevel("QtOcrOptionsDialog")->findChild<QPushButton *>(QStringLiteral("btnHelp")),
                Qt::LeftButton);
        requester.stop();

        QVERIFY(boxGone);
        QCOMPARE(visibleTopLevels(), QList<QWidget *> { topLevel("QtOcrInputDialog") });
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'A')));
        QWidget *chooser = topLevel("QtSelectApplicationDialog");
        QVERIFY(QTest::qWaitForWindowExposed(chooser));
        const QWidget *minimize = chooser->findChild<QPushButton *>(QStringLiteral("button_close"));
        // Sent to the native window instead of the button, the click takes the way of a real one,
        // on which a modal box left behind would stop it. mapTo() turns the button's centre into
        // the chooser's coordinates.
        QTest::mouseClick(chooser->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                          minimize->mapTo(chooser, minimize->rect().center()));
        QTRY_VERIFY(visibleTopLevels().isEmpty());
    }

private:
    // Each reading is taken before the next is written; the controller has
    // answered the shake when this returns.
    bool shake()
    {
        // The first value swings from -1400 to 1400, a change of 2800. If the first reading is not
        // taken, the second is not written and the result is false.
        return TestFiles::writeAndAwaitRead(m_accelerometer, "-1400 0 0\n")
                && TestFiles::writeAndAwaitRead(m_accelerometer, "1400 0 0\n");
    }

    // The chooser filters by hiding rows, so the list's own count includes those that do not
    // match.
    static QStringList visibleRows(const QListWidget *list)
    {
        QStringList rows;
        for (int row = 0; row < list->count(); ++row) {
            if (!list->item(row)->isHidden())
                rows << list->item(row)->text();
        }
        return rows;
    }

    // The entry must be among the rows shown, so callers first submit its letter or peek. A failed
    // wait ends this helper alone: the test is marked as failed, but its next line still runs.
    static void tap(const char *name)
    {
        auto *list = topLevel("QtSelectApplicationDialog")
                             ->findChild<QListWidget *>(QStringLiteral("listWidget"));
        QTRY_COMPARE(list->findItems(QString::fromLatin1(name), Qt::MatchExactly).size(), 1);
        const QList<QListWidgetItem *> items =
                list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        // Item rectangles are given in the coordinates of the viewport, so the click has to go
        // there and not to the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(items.first()).center());
    }

    // Shared by all tests and removed with the test object, so a test that adds a file has to take
    // it away again.
    QTemporaryDir m_folder;
    QString m_applications;
    QString m_accelerometer;
    QString m_contacts;
    QString m_marker;
};

ZINTARO_TEST_MAIN_WITH_CHILDREN(TestQtWriteDialog, Children)

#include "tst_qtwritedialog.moc"
