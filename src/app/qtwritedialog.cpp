#include "app/qtwritedialog.h"

#include "activation/qtocroptionsdialog.h"
#include "activation/shakedetector.h"
#include "app/processlauncher.h"
#include "catalogue/qtselectapplicationdialog.h"
#include "common/commandline.h"
#include "common/desktopentry/displaytext.h"
#include "common/diagnostics.h"
#include "common/settingsstore.h"
#include "input/qtocrinputdialog.h"
#include "platform/overlaysurface.h"
#include "ui_qtwritedialog.h"

#include <QApplication>
#include <QDebug>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace {

// The panel is never shown, and a resident program must not keep every
// letter of the day: the log keeps the last ones, without undo history.
constexpr int LogLines = 100;

} // namespace

QtWriteDialog::QtWriteDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::QtWriteDialog)
    , m_catalogue(&m_contact_store)
    , m_ocr_input_dialog(new QtOcrInputDialog(m_screen_capture, m_desktop_shell))
    , m_ocr_options_dialog(new QtOcrOptionsDialog(nullptr))
    , m_select_application_dialog(new QtSelectApplicationDialog(m_catalogue))
    , m_shake_detector(new ShakeDetector(m_lock_state, m_motion_sensor))
    , m_launcher_service([this] { return answerInputLayerRequest(); })
    , m_dialer([](const std::string &command, std::string *failure) {
        return ProcessLauncher::start(command, failure) >= 0;
    })
{
    ui->setupUi(this);
    ui->edit_log->setMaximumBlockCount(LogLines);
    connect(&m_rest_watcher, &RestWatcher::rested, m_ocr_input_dialog.get(),
            &QtOcrInputDialog::forgetScreen);
    showIntroductionOnce();

    ASSERT(m_ocr_input_dialog);
    ASSERT(m_ocr_options_dialog);
    ASSERT(m_shake_detector);
    ASSERT(m_select_application_dialog);
    m_options = SettingsStore().readOptions();
    m_ocr_options_dialog->set_options(m_options);

    connect(m_ocr_input_dialog.get(), &QtOcrInputDialog::char_entered, this,
            &QtWriteDialog::char_submitted);
    connect(m_ocr_input_dialog.get(), &QtOcrInputDialog::show_options, this,
            &QtWriteDialog::show_options);
    connect(m_select_application_dialog.get(), &QtSelectApplicationDialog::close_me, this,
            &QtWriteDialog::show_me);
    connect(m_select_application_dialog.get(), &QtSelectApplicationDialog::write_again, this,
            &QtWriteDialog::show_input_layer);
    connect(m_select_application_dialog.get(), &QtSelectApplicationDialog::startApplication, this,
            &QtWriteDialog::do_start_application);
    connect(m_select_application_dialog.get(), &QtSelectApplicationDialog::call_contact, this,
            &QtWriteDialog::do_call_contact);
    connect(m_select_application_dialog.get(), &QtSelectApplicationDialog::letter_confirmed, this,
            &QtWriteDialog::learn_letter);
    connect(ui->button_show_input_layer, &QPushButton::clicked, this,
            &QtWriteDialog::show_input_layer);
    connect(ui->button_show_options_dialog, &QPushButton::clicked, this,
            &QtWriteDialog::show_options);
    connect(m_ocr_options_dialog.get(), &QtOcrOptionsDialog::save_options, this,
            &QtWriteDialog::save_options);
    connect(m_ocr_options_dialog.get(), &QtOcrOptionsDialog::done, this, &QtWriteDialog::show_me);
    applyOptions();
    connect(&m_dialer, &Dialer::failed, this, [this](const QString &reason) {
        reportFailure(tr("Call not placed"), tr("The call could not be placed: %1.").arg(reason));
    });
    updateShakeLink();
}

QtWriteDialog::~QtWriteDialog()
{
    delete ui;
}

void QtWriteDialog::showIntroductionOnce()
{
    SettingsStore settings;
    if (settings.value(QStringLiteral("new")).toInt() != 0)
        return;
    settings.setValue(QStringLiteral("new"), 1);
    settings.sync();
    m_introducing = true;
    QMessageBox::information(this, tr("Introduction"),
                             tr("It seems that you are using this app for the first time.")
                                     + QLatin1Char(' ') + QtOcrOptionsDialog::helpText(),
                             QMessageBox::Ok, QMessageBox::NoButton);
    m_introducing = false;
}

// Nothing of ours may show over a locked session, and the introduction
// waits for its OK: a request cannot be kept until then, since whoever asked
// may have given up long before.
QString QtWriteDialog::inputLayerRefusal() const
{
    if (m_introducing)
        return tr("the introduction is open; close it, then ask again");
    if (m_lock_state.isDeviceLocked())
        return tr("the session is locked");
    return QString();
}

// A request from the desktop or from a second start is told why nothing
// opened.
QString QtWriteDialog::answerInputLayerRequest()
{
    const QString refusal = inputLayerRefusal();
    if (refusal.isEmpty())
        show_input_layer();
    return refusal;
}

void QtWriteDialog::applyOptions()
{
    updateShakeLink();
    m_ocr_input_dialog->setExamples(m_options.learn_handwriting ? &m_letter_examples : nullptr);
    learnLater();
    m_select_application_dialog->showKinds(m_options.results_show_applications,
                                           m_options.results_show_contacts);
}

// One shake must open the input layer once, however often the preferences
// asked for the link, so the connection is unique.
void QtWriteDialog::updateShakeLink()
{
    if (m_options.shake_activates_input)
        connect(m_shake_detector.get(), &ShakeDetector::shake_detected, this,
                &QtWriteDialog::show_input_layer, Qt::UniqueConnection);
    else
        disconnect(m_shake_detector.get(), &ShakeDetector::shake_detected, this,
                   &QtWriteDialog::show_input_layer);
}

bool QtWriteDialog::isActivationKey(const QKeyEvent *event) const
{
    return m_options.keystroke_activates_input && event->key() == int(m_options.input_key);
}

// X repaints what lay under a hidden window only later, so a picture taken
// once a window of ours has been up shows that window: the layer's picture
// is taken while nothing of ours is on screen, and kept while the user
// moves from one of our windows to another. The chooser is see-through
// wherever the layer is, as it has no picture of the screen either.
void QtWriteDialog::makeWayForWindow()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    if (std::none_of(windows.cbegin(), windows.cend(),
                     [](const QWidget *window) { return window->isVisible(); }))
        m_ocr_input_dialog->keepScreen();
    m_select_application_dialog->setOverLiveScreen(m_ocr_input_dialog->isOverLiveScreen());
    hide_all();
}

void QtWriteDialog::hide_all()
{
    setVisible(false);
    m_ocr_options_dialog->setVisible(false);
    m_ocr_input_dialog->setVisible(false);
    m_select_application_dialog->setVisible(false);
}

// Closed by the window manager, the chooser and the preferences return to
// rest as their Minimize does; the preferences' own Minimize closes them
// from the program, which is no such close.
bool QtWriteDialog::isClosedFromOutside(const QObject *watched, const QEvent *event) const
{
    return event->type() == QEvent::Close && event->spontaneous()
            && (watched == m_select_application_dialog.get()
                || watched == m_ocr_options_dialog.get());
}

// While no layer that takes typing is up, every key press of the program is
// consumed here: only the activation key does anything. The activation key
// also brings back an input layer that is up but out of view; the layer
// itself has no use for it.
bool QtWriteDialog::eventFilter(QObject *watched, QEvent *event)
{
    ASSERT(m_ocr_input_dialog);
    ASSERT(m_ocr_options_dialog);
    if (isClosedFromOutside(watched, event)) {
        event->ignore();
        show_me();
        return true;
    }
    if (m_ocr_options_dialog->isVisible()
        || qobject_cast<const QMessageBox *>(QApplication::activeWindow())
        || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    if (isActivationKey(static_cast<QKeyEvent *>(event))) {
        show_input_layer();
        return true;
    }
    return m_ocr_input_dialog->isVisible() ? QDialog::eventFilter(watched, event) : true;
}

void QtWriteDialog::keyPressEvent(QKeyEvent *event)
{
    if (isActivationKey(event))
        show_input_layer();
}

void QtWriteDialog::char_submitted(char c)
{
    const QChar letter = QChar::fromLatin1(c);
    qDebug() << "Char: " << letter;
    const char second = m_ocr_input_dialog->lastRunnerUp();
    if (second != ' ')
        qDebug() << "Second: " << QChar::fromLatin1(second);
    ui->edit_log->appendPlainText(QStringLiteral("User submitted '") + letter + QLatin1Char('\''));
    m_unconfirmed_trace = m_ocr_input_dialog->lastTrace();
    m_select_application_dialog->filter_by_letter(c, second);
    makeWayForWindow();
    OverlaySurface::showCovering(m_select_application_dialog.get());
}

void QtWriteDialog::do_start_application(QString name, std::string command)
{
    TRACE("QWD-SA-1");
    TRACE(CommandLine::program(command));
    if (command.empty())
        return;
    hide_all();
    qDebug() << "Should start application" << DisplayText::fromBytes(CommandLine::program(command));
    launch(name, command);
    show_me();
}

void QtWriteDialog::do_call_contact(std::string number)
{
    TRACE("QWD-SA-1");
    hide_all();
    m_dialer.call(number, m_catalogue.telHandler());
    show_me();
}

void QtWriteDialog::learn_letter(char letter)
{
    if (m_options.learn_handwriting && !m_unconfirmed_trace.isEmpty()) {
        m_letter_examples.add(letter, m_unconfirmed_trace);
        learnLater();
    }
    m_unconfirmed_trace.clear();
}

// Once the tap that taught a letter has started what it chose, and the
// launcher is out of the way: not while the user waits on either.
void QtWriteDialog::learnLater()
{
    QTimer::singleShot(0, m_ocr_input_dialog.get(), &QtOcrInputDialog::learnExamples);
}

void QtWriteDialog::launch(const QString &name, const std::string &command)
{
    std::string failure;
    if (ProcessLauncher::start(command, &failure) >= 0)
        return;
    reportFailure(
            tr("Application not started"),
            tr("\"%1\" could not be started: %2.").arg(name, DisplayText::fromBytes(failure)));
}

// Never silent, never in the way: the box leaves every way in working.
void QtWriteDialog::reportFailure(const QString &title, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, title, text, QMessageBox::Ok, this);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

void QtWriteDialog::save_options(Options options)
{
    TRACE_FUNC;
    if (!options.learn_handwriting)
        m_letter_examples.forget();
    m_options = options;
    SettingsStore().writeOptions(options);
    applyOptions();
}

// Every way in leads here, also while the layer is up: iconified, unmapped
// or covered from outside, it is hidden and shown afresh, which puts it back
// on top, full screen, with its drawing and picture as they were.
void QtWriteDialog::show_input_layer()
{
    if (!inputLayerRefusal().isEmpty()) {
        TRACE("QWD-SIL-1");
        return;
    }
    // In front of the user already: shown afresh, it would only flicker. The
    // window system may have given the focus away with word of it still on
    // its way, so the layer asks for the focus again as well.
    if (m_ocr_input_dialog->isActive() && m_ocr_input_dialog->isOnView()) {
        m_ocr_input_dialog->raise();
        m_ocr_input_dialog->activateWindow();
        return;
    }
    TRACE_FUNC;
    // A message box of the preferences would sit over the layer and block
    // every other window until dismissed.
    m_ocr_options_dialog->closeMessageBoxes();
    makeWayForWindow();
    m_ocr_input_dialog->show_layer();
}

void QtWriteDialog::show_me()
{
    TRACE_FUNC;
    hide_all();
}

void QtWriteDialog::show_options()
{
    TRACE_FUNC;
    makeWayForWindow();
    OverlaySurface::showCovering(m_ocr_options_dialog.get());
}

void QtWriteDialog::on_button_peek_clicked()
{
    m_unconfirmed_trace.clear();
    makeWayForWindow();
    m_select_application_dialog->filter_by_letter(' ');
    OverlaySurface::showCovering(m_select_application_dialog.get());
}
