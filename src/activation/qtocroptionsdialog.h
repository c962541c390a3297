#ifndef QTOCROPTIONSDIALOG_H
#define QTOCROPTIONSDIALOG_H

#include "common/options.h"

#include <QDialog>

namespace Ui {
class QtOcrOptionsDialog;
}

// Shows and edits a copy of the preferences; only "Save" hands it back.
// Also the program's information panel and its only way to quit.
class QtOcrOptionsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QtOcrOptionsDialog(QWidget *parent = nullptr);
    ~QtOcrOptionsDialog() override;

    // Said by Help, and by the introduction on the first run.
    static QString helpText();

    void set_options(const Options &options);
    void closeMessageBoxes();

signals:
    void save_options(Options options);
    void done();

private slots:
    void on_button_close_clicked();
    void on_check_shake_activates_input_stateChanged(int state);
    void on_check_keystroke_activates_input_stateChanged(int state);
    void on_check_results_show_contacts_stateChanged(int state);
    void on_check_results_show_applications_stateChanged(int state);
    void on_check_learn_handwriting_stateChanged(int state);
    void on_button_save_clicked();
    void save_input_key(char c);
    void on_btnQuit_clicked();
    void on_btnMoreApps_clicked();
    void on_btnHelp_clicked();
    void on_btnProblems_clicked();

private:
    void captureInputKey();

    Ui::QtOcrOptionsDialog *ui = nullptr;
    bool m_is_initialized = false;
    Options m_options;
};

#endif // QTOCROPTIONSDIALOG_H
