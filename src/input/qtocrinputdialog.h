#ifndef QTOCRINPUTDIALOG_H
#define QTOCRINPUTDIALOG_H

#include "input/letterexamples.h"

#include <QDialog>
#include <QPixmap>

namespace Ui {
class QtOcrInputDialog;
}

class DesktopShell;
class ScreenCapture;

// The layer the user traces a letter on, over a picture of the screen.
class QtOcrInputDialog : public QDialog
{
    Q_OBJECT

public:
    // The capture pictures the screen behind the layer; the shell is told
    // when the user leaves the layer for the desktop.
    QtOcrInputDialog(ScreenCapture &screen_capture, const DesktopShell &desktop_shell,
                     QWidget *parent = nullptr);
    ~QtOcrInputDialog() override;

    // Takes the picture of the screen that the layer shows behind itself.
    void keepScreen();
    // True where the compositor shows the live screen through the layer.
    bool isOverLiveScreen() const;
    void setBackground(const QPixmap &picture);
    // At rest: the next opening takes a new picture of the screen.
    void forgetScreen();
    void show_layer();
    // Shown from a way in until the user leaves it by its own buttons. It may
    // be out of view meanwhile (iconified, unmapped or covered from outside),
    // so this is no reason to ignore a way in.
    bool isActive() const { return m_active; }
    // Shown, not iconified, mapped and holding the focus: in front of the user.
    bool isOnView() const;
    void clear();
    // The ink read at the last "Done!", as it was traced, and the letter
    // that came close second to the one entered, or a space where that one
    // was sure.
    const LetterExamples::Trace &lastTrace() const { return m_last_trace; }
    char lastRunnerUp() const { return m_last_runner_up; }
    // The user's own traces of letters, which weigh in from the next "Done!"
    // on; null for none.
    void setExamples(const LetterExamples *examples);
    // Learns them now, while nothing waits on it (see QtOcrWidget).
    void learnExamples();

signals:
    void char_entered(char c);
    void show_options();

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private slots:
    void on_button_clear_clicked();
    void on_button_done_clicked();
    void on_button_options_clicked();
    // "Minimize": leaves the layer for the desktop, keeping the drawing.
    void on_pushButton_clicked();
    void keyPressEvent(QKeyEvent *e) override;

private:
    void keepStartupPicture();

    Ui::QtOcrInputDialog *ui = nullptr;
    ScreenCapture &m_screen_capture;
    const DesktopShell &m_desktop_shell;
    QPixmap m_background;
    LetterExamples::Trace m_last_trace;
    char m_last_runner_up = ' ';
    bool m_active = false;
};

#endif // QTOCRINPUTDIALOG_H
