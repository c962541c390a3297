#ifndef QTWRITEDIALOG_H
#define QTWRITEDIALOG_H

#include "app/launcherservice.h"
#include "app/restwatcher.h"
#include "catalogue/catalogue.h"
#include "common/managedpointer.h"
#include "common/options.h"
#include "input/letterexamples.h"
#include "platform/desktopshell.h"
#include "platform/dialer.h"
#include "platform/evolutioncontactstore.h"
#include "platform/motionsensor.h"
#include "platform/screencapture.h"
#include "platform/systemdeviceinfo.h"

#include <QDialog>

#include <string>

namespace Ui {
class QtWriteDialog;
}

class QtOcrInputDialog;
class QtOcrOptionsDialog;
class QtSelectApplicationDialog;
class ShakeDetector;

// Where the program is wired: it makes the platform's services and the
// catalogue, hands them to the layers that use them, owns every layer, wires
// them together and decides which one is visible: before showing any window
// it hides all of them. Its own window, a debug panel, is never shown by the
// program.
class QtWriteDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QtWriteDialog(QWidget *parent = nullptr);
    ~QtWriteDialog() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private slots:
    void char_submitted(char c);
    // Starts a tapped application's command; its name is for the user, should
    // the start fail.
    void do_start_application(QString name, std::string command);
    // Calls a tapped contact's number through the dialer.
    void do_call_contact(std::string number);
    // The letter of a tapped entry is the one the user meant by the ink
    // last read.
    void learn_letter(char letter);
    void save_options(Options options);
    void show_input_layer();
    // Hides every window of the program: the resting state.
    void show_me();
    void show_options();
    void on_button_peek_clicked();

private:
    void showIntroductionOnce();
    QString inputLayerRefusal() const;
    QString answerInputLayerRequest();
    void applyOptions();
    void learnLater();
    void updateShakeLink();
    bool isActivationKey(const QKeyEvent *event) const;
    bool isClosedFromOutside(const QObject *watched, const QEvent *event) const;
    void makeWayForWindow();
    void hide_all();
    void launch(const QString &name, const std::string &command);
    void reportFailure(const QString &title, const QString &text);

    Ui::QtWriteDialog *ui;
    // Made before the layers that use them, and gone after them.
    SystemDeviceInfo m_lock_state;
    MotionSensor m_motion_sensor;
    ScreenCapture m_screen_capture;
    DesktopShell m_desktop_shell;
    EvolutionContactStore m_contact_store;
    Catalogue m_catalogue;
    LetterExamples m_letter_examples { LetterExamples::defaultFileName() };
    // The ink that the chooser on screen was narrowed by, until a tap
    // teaches its letter.
    LetterExamples::Trace m_unconfirmed_trace;
    ManagedPointer<QtOcrInputDialog> m_ocr_input_dialog;
    ManagedPointer<QtOcrOptionsDialog> m_ocr_options_dialog;
    Options m_options;
    ManagedPointer<QtSelectApplicationDialog> m_select_application_dialog;
    ManagedPointer<ShakeDetector> m_shake_detector;
    bool m_introducing = false;
    LauncherService m_launcher_service;
    Dialer m_dialer;
    RestWatcher m_rest_watcher;
};

#endif // QTWRITEDIALOG_H
