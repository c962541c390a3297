#include "app/qtwritedialog.h"
#include "input/ocr.h"
#include "testfiles.h"
#include "testmain.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>

using TestFiles::readFile;
using TestFiles::writeFile;

namespace {

QWidget *topLevel(const char *className)
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->inherits(className))
            return widget;
    }
    return nullptr;
}

bool isShown(const char *className)
{
    QWidget *widget = topLevel(className);
    return widget && widget->isVisible();
}

QList<QWidget *> visibleTopLevels()
{
    QList<QWidget *> visible;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible())
            visible << widget;
    }
    return visible;
}

int traceCount(const QByteArray &needle)
{
    return readFile(QStringLiteral("trace_out.txt")).count(needle);
}

// Records and dismisses every message box that comes up, also the ones shown
// inside a constructor.
class MessageBoxWatcher : public QObject
{
public:
    MessageBoxWatcher()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            titles << box->windowTitle();
            texts << box->text();
            buttons << box->standardButtons();
            hadDefault << (box->defaultButton() != nullptr);
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        m_timer.start(20);
    }

    QStringList titles;
    QStringList texts;
    QList<QMessageBox::StandardButtons> buttons;
    QList<bool> hadDefault;

private:
    QTimer m_timer;
};

void setIntroductionSeen()
{
    QSettings(QStringLiteral("Morvane"), QStringLiteral("Zintaro")).setValue(QStringLiteral("new"), 1);
}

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
        m_marker = m_folder.filePath(QStringLiteral("marker"));
        qputenv("ZINTARO_APPLICATIONS_DIR", m_applications.toLocal8Bit());
        qputenv("ZINTARO_CONTACTS_DIR", m_folder.filePath(QStringLiteral("contacts")).toLocal8Bit());
        qputenv("ZINTARO_ACCELEROMETER_FILE", m_accelerometer.toLocal8Bit());
        Ocr::m_data_path = QCoreApplication::arguments().first().toStdString();

        const QString dump = m_folder.filePath(QStringLiteral("dump-arguments"));
        writeFile(dump, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + m_marker.toLocal8Bit() + "'\n");
        QFile::setPermissions(dump, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        writeFile(m_applications + QStringLiteral("/arguments.desktop"),
                  "[Desktop Entry]\nName=Arguments\nExec=" + dump.toLocal8Bit()
                      + " \"two words\" \"\"\"quoted\"\"\" plain %U\n");
        writeFile(m_applications + QStringLiteral("/broken.desktop"), "[Desktop Entry]\nName=Broken\n");
        writeFile(m_applications + QStringLiteral("/query.desktop"), "Name=Query\nExec=/bin/true\n");
    }

    void init()
    {
        g_input_layer_active = false;
        QFile::remove(QStringLiteral("trace_out.txt"));
        QFile::remove(m_accelerometer);
    }

    void introductionOnFirstRunOnly_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("shown");
        QTest::newRow("first run") << QVariant() << true;
        QTest::newRow("zero") << QVariant(0) << true;
        QTest::newRow("not a number") << QVariant(QStringLiteral("yes")) << true;
        QTest::newRow("seen before") << QVariant(1) << false;
    }

    void introductionOnFirstRunOnly()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, shown);
        {
            QSettings settings(QStringLiteral("Morvane"), QStringLiteral("Zintaro"));
            settings.clear();
            if (stored.isValid())
                settings.setValue(QStringLiteral("new"), stored);
        }

        MessageBoxWatcher watcher;
        QtWriteDialog controller;
        QTest::qWait(100);

        QCOMPARE(watcher.titles.size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(watcher.titles.first(), QStringLiteral("Introduction"));
            QCOMPARE(watcher.texts.first(),
                     QStringLiteral("It seems that you are using this app for the first time. All you have to do "
                                    "is shake your phone, use your finger or stylus to trace the first letter of "
                                    "the contact or app you wish to open, and press Done!"));
            QCOMPARE(watcher.buttons.first(), QMessageBox::StandardButtons(QMessageBox::Ok));
        }
        QCOMPARE(QSettings(QStringLiteral("Morvane"), QStringLiteral("Zintaro")).value(QStringLiteral("new")).toInt(), 1);
        QVERIFY(visibleTopLevels().isEmpty());
    }

    void keysAreConsumedAtRestAndPassWhileTheLayerIsUp()
    {
        setIntroductionSeen();
        QtWriteDialog controller;
        qApp->installEventFilter(&controller);
        QLineEdit edit;

        QTest::keyClicks(&edit, QStringLiteral("ab2"));
        QCOMPARE(edit.text(), QString());
        QVERIFY(!isShown("QtOcrInputDialog"));

        QTest::keyClick(&edit, Qt::Key_1);
        QCOMPARE(edit.text(), QString());
        QVERIFY(isShown("QtOcrInputDialog"));
        QVERIFY(g_input_layer_active);

        QTest::keyClicks(&edit, QStringLiteral("ab"));
        QCOMPARE(edit.text(), QStringLiteral("ab"));
        qApp->removeEventFilter(&controller);
    }

    void activationKeyOnTheControllerItself()
    {
        setIntroductionSeen();
        QtWriteDialog controller;
        QTest::keyClick(&controller, Qt::Key_A);
        QVERIFY(!isShown("QtOcrInputDialog"));
        QTest::keyClick(&controller, Qt::Key_1);
        QVERIFY(isShown("QtOcrInputDialog"));
    }

    void oneShakeOpensTheLayerOnceHoweverOftenPreferencesOpened()
    {
        setIntroductionSeen();
        QtWriteDialog controller;
        for (int i = 0; i < 3; ++i) {
            QVERIFY(QMetaObject::invokeMethod(&controller, "show_options"));
            QVERIFY(isShown("QtOcrOptionsDialog"));
            QVERIFY(QMetaObject::invokeMethod(&controller, "show_me"));
        }
        shake();
        QTRY_VERIFY(isShown("QtOcrInputDialog"));
        QCOMPARE(traceCount("TRACE_FUNC show_input_layer "), 1);
        QVERIFY(!isShown("QtOcrOptionsDialog"));
    }

    void savedOptionsSwitchShakesOffAndOn()
    {
        setIntroductionSeen();
        QtWriteDialog controller;
        Options options;
        options.shake_activates_input = false;
        QVERIFY(QMetaObject::invokeMethod(&controller, "save_options", Q_ARG(Options, options)));
        shake();
        QTest::qWait(300);
        QCOMPARE(traceCount("TRACE_FUNC show_input_layer "), 0);

        options.shake_activates_input = true;
        QVERIFY(QMetaObject::invokeMethod(&controller, "save_options", Q_ARG(Options, options)));
        QVERIFY(QMetaObject::invokeMethod(&controller, "save_options", Q_ARG(Options, options)));
        shake();
        QTRY_COMPARE(traceCount("TRACE_FUNC show_input_layer "), 1);
        QTest::qWait(200);
        QCOMPARE(traceCount("TRACE_FUNC show_input_layer "), 1);
    }

    // Each button leads to the state the controller's table gives it; the
    // previous window is hidden whenever another one is shown.
    void buttonsMoveBetweenTheLayers()
    {
        setIntroductionSeen();
        QtWriteDialog controller;
        const auto click = [](const char *window, const char *button) {
            QTest::mouseClick(topLevel(window)->findChild<QPushButton *>(QString::fromLatin1(button)),
                              Qt::LeftButton);
        };

        click("QtWriteDialog", "button_show_input_layer");
        QCOMPARE(visibleTopLevels(), QList<QWidget *>{topLevel("QtOcrInputDialog")});
        QVERIFY(g_input_layer_active);

        click("QtOcrInputDialog", "button_options");
        QCOMPARE(visibleTopLevels(), QList<QWidget *>{topLevel("QtOcrOptionsDialog")});
        QVERIFY(topLevel("QtOcrOptionsDialog")->windowState() & Qt::WindowMaximized);
        QVERIFY(!g_input_layer_active);

        click("QtOcrOptionsDialog", "button_close");
        QVERIFY(visibleTopLevels().isEmpty());

        click("QtWriteDialog", "button_show_input_layer");
        click("QtOcrInputDialog", "button_done");
        QCOMPARE(visibleTopLevels(), QList<QWidget *>{topLevel("QtSelectApplicationDialog")});
        QCOMPARE(controller.findChild<QPlainTextEdit *>(QStringLiteral("edit_log"))->toPlainText(),
                 QStringLiteral("User submitted ' '"));

        click("QtSelectApplicationDialog", "button_write");
        QCOMPARE(visibleTopLevels(), QList<QWidget *>{topLevel("QtOcrInputDialog")});

        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'Q')));
        click("QtSelectApplicationDialog", "button_close");
        QVERIFY(visibleTopLevels().isEmpty());
    }

    void submittedLetterShowsTheChooserFullScreen()
    {
        setIntroductionSeen();
        QtWriteDialog controller;
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'Z')));

        QWidget *chooser = topLevel("QtSelectApplicationDialog");
        QVERIFY(chooser->isVisible());
        QTRY_VERIFY(chooser->windowState() & Qt::WindowFullScreen);
        QVERIFY(!isShown("QtOcrInputDialog"));
        QCOMPARE(visibleTopLevels().size(), 1);
        QCOMPARE(controller.findChild<QPlainTextEdit *>(QStringLiteral("edit_log"))->toPlainText(),
                 QStringLiteral("User submitted 'Z'"));
        const auto *list = chooser->findChild<QListWidget *>(QStringLiteral("listWidget"));
        QCOMPARE(list->count(), 3);
        for (int row = 0; row < list->count(); ++row)
            QVERIFY(!list->item(row)->isHidden());
    }

    void peekShowsEveryRowMaximised()
    {
        setIntroductionSeen();
        QtWriteDialog controller;
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'Q')));
        QWidget *chooser = topLevel("QtSelectApplicationDialog");
        const auto *list = chooser->findChild<QListWidget *>(QStringLiteral("listWidget"));
        QCOMPARE(visibleRows(list), QStringList{QStringLiteral("Query")});

        QTest::mouseClick(controller.findChild<QPushButton *>(QStringLiteral("button_peek")), Qt::LeftButton);
        QVERIFY(chooser->isVisible());
        QVERIFY(chooser->windowState() & Qt::WindowMaximized);
        QCOMPARE(visibleRows(list).size(), 3);
    }

    void tappedEntryStartsItsCommandWithoutAShell()
    {
        setIntroductionSeen();
        QtWriteDialog controller;
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'A')));
        tap("Arguments");

        QVERIFY(visibleTopLevels().isEmpty());
        QTRY_COMPARE(readFile(m_marker), QByteArray("two words\n\"quoted\"\nplain\n"));
        QCOMPARE(traceCount("\"QWD-SA-1\""), 1);
        QCOMPARE(traceCount("TRACE_FUNC show_me "), 1);
        QTRY_COMPARE(controller.findChildren<QProcess *>().size(), 0);
    }

    void emptyCommandLeavesTheChooserUp()
    {
        setIntroductionSeen();
        QtWriteDialog controller;
        QVERIFY(QMetaObject::invokeMethod(&controller, "char_submitted", Q_ARG(char, 'B')));
        tap("Broken");
        QVERIFY(isShown("QtSelectApplicationDialog"));
        QCOMPARE(traceCount("\"QWD-SA-1\""), 1);
        QCOMPARE(traceCount("TRACE_FUNC show_me "), 0);
        QCOMPARE(controller.findChildren<QProcess *>().size(), 0);
    }

private:
    void shake()
    {
        writeFile(m_accelerometer, "-1400 0 0\n");
        QTest::qWait(150);
        writeFile(m_accelerometer, "1400 0 0\n");
    }

    static QStringList visibleRows(const QListWidget *list)
    {
        QStringList rows;
        for (int row = 0; row < list->count(); ++row) {
            if (!list->item(row)->isHidden())
                rows << list->item(row)->text();
        }
        return rows;
    }

    static void tap(const char *name)
    {
        auto *list = topLevel("QtSelectApplicationDialog")->findChild<QListWidget *>(QStringLiteral("listWidget"));
        const QList<QListWidgetItem *> items = list->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualItemRect(items.first()).center());
    }

    QTemporaryDir m_folder;
    QString m_applications;
    QString m_accelerometer;
    QString m_marker;
};

ZINTARO_TEST_MAIN(TestQtWriteDialog)

#include "tst_qtwritedialog.moc"
