/*
 * Runs the preferences dialog on a private copy of the options. set_options fills the copy and the
 * check boxes, the box handlers write later changes into the copy, and Save emits it before done,
 * while Close emits done alone. Save asserts that set_options came first. The on_ slots are wired
 * by setupUi, which matches their names to the widgets' object names, so renaming either side cuts
 * the link without a build error.
 */
#include "activation/qtocroptionsdialog.h"
#include "ui_qtocroptionsdialog.h"

#include "activation/qtinputkeydialog.h"
#include "common/diagnostics.h"
#include "common/settingsstore.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QUrl>

#include <cstdlib>

namespace {

// The publisher's addresses live in the settings store, so that they can
// change without a new build.
QString publisherUrl(const QString &key, const QString &fallback)
{
    return SettingsStore().value(key, fallback).toString();
}

QString storeUrl()
{
    return publisherUrl(QStringLiteral("urls/store"),
                        QStringLiteral("https://store.example.org/publisher/Morvane"));
}

QString contactUrl()
{
    return publisherUrl(QStringLiteral("urls/contact"),
                        QStringLiteral("https://www.example.org/contact/"));
}

// Qt passes 0, 1 or 2 here, and only 2 (Checked) counts as on, so a half-checked box would be
// stored as off.
bool isChecked(int state)
{
    return state == Qt::Checked;
}

} // namespace

QtOcrOptionsDialog::QtOcrOptionsDialog(QWidget *parent)
    : QDialog(parent, Qt::SplashScreen), ui(new Ui::QtOcrOptionsDialog)
{
    ui->setupUi(this);
    TRACE_FUNC;
}

QtOcrOptionsDialog::~QtOcrOptionsDialog()
{
    TRACE_FUNC;
    // Frees only the struct of pointers; the widgets are children of the dialog and go with it.
    delete ui;
}

// Setting a box that changes state runs its handler there and then, which
// writes the same value back into m_options.
void QtOcrOptionsDialog::set_options(const Options &options)
{
    TRACE_FUNC;
    TRACE("QOODA-1");
    // The whole copy comes first because input_key has no box of its own: loading the boxes alone
    // would lose it.
    m_options = options;
    TRACE("QOODA-2");
    m_is_initialized = true;
    TRACE("QOODA-3");
    ui->check_keystroke_activates_input->setChecked(options.keystroke_activates_input);
    ui->check_results_show_applications->setChecked(options.results_show_applications);
    ui->check_results_show_contacts->setChecked(options.results_show_contacts);
    ui->check_shake_activates_input->setChecked(options.shake_activates_input);
    ui->check_learn_handwriting->setChecked(options.learn_handwriting);
    TRACE("QOODA-4");
}

QString QtOcrOptionsDialog::helpText()
{
    return tr("All you have to do is shake your phone, use your finger or stylus to trace the "
              "first letter of the contact or app you wish to open, and press Done!");
}

// Ends the Help and Problems boxes, which block in their own event loops with this dialog as
// parent. The key prompt has no parent and is not a QMessageBox, so it stays open.
void QtOcrOptionsDialog::closeMessageBoxes()
{
    for (QMessageBox *box : findChildren<QMessageBox *>(QString(), Qt::FindDirectChildrenOnly))
        box->reject();
}

// Leaves unsaved edits in m_options and the boxes until the next set_options. The signal done()
// takes no argument and is not QDialog::done(int), so emitting it does not itself hide the window.
void QtOcrOptionsDialog::on_button_close_clicked()
{
    TRACE_FUNC;
    emit done();
}

void QtOcrOptionsDialog::on_check_shake_activates_input_stateChanged(int state)
{
    TRACE_FUNC;
    m_options.shake_activates_input = isChecked(state);
}

void QtOcrOptionsDialog::on_check_keystroke_activates_input_stateChanged(int state)
{
    TRACE_FUNC;
    m_options.keystroke_activates_input = isChecked(state);
    // Switching the box off asks nothing and keeps the earlier input_key.
    if (isChecked(state))
        captureInputKey();
}

void QtOcrOptionsDialog::on_check_results_show_contacts_stateChanged(int state)
{
    TRACE_FUNC;
    m_options.results_show_contacts = isChecked(state);
}

void QtOcrOptionsDialog::on_check_results_show_applications_stateChanged(int state)
{
    TRACE_FUNC;
    m_options.results_show_applications = isChecked(state);
}

void QtOcrOptionsDialog::on_check_learn_handwriting_stateChanged(int state)
{
    TRACE_FUNC;
    m_options.learn_handwriting = isChecked(state);
}

void QtOcrOptionsDialog::on_button_save_clicked()
{
    ASSERT(m_is_initialized);
    emit save_options(m_options);
    emit done();
}

void QtOcrOptionsDialog::save_input_key(char c)
{
    TRACE_FUNC;
    // Where char is signed, the byte 0xE9 arrives as -23; the cast turns it back into 233.
    m_options.input_key = static_cast<unsigned char>(c);
}

void QtOcrOptionsDialog::on_btnQuit_clicked()
{
    std::exit(1);
}

void QtOcrOptionsDialog::on_btnMoreApps_clicked()
{
    QDesktopServices::openUrl(QUrl(storeUrl()));
}

void QtOcrOptionsDialog::on_btnHelp_clicked()
{
    QMessageBox::information(this, tr("Help"), helpText(), QMessageBox::Ok, QMessageBox::NoButton);
}

void QtOcrOptionsDialog::on_btnProblems_clicked()
{
    // The address is escaped because it lands inside a quoted HTML attribute, where a quotation
    // mark would end the link early; an ampersand becomes &amp;.
    const QString text =
            tr("<p>This is the first version of Zintaro. There may be a few bugs here and then.</p>"
               "<p> We hope you are patient with us and do not give us a bad rating, but "
               "instead, please report all problems you find by "
               "<a href=\"%1\">clicking here</a></p>"
               "<p>Thanks!</p>")
                    .arg(contactUrl().toHtmlEscaped());
    QMessageBox::information(this, tr("Problems/Suggestions?"), text, QMessageBox::Ok,
                             QMessageBox::NoButton);
}

// Blocks until the prompt closes. The prompt emits its key before closing, so save_input_key has
// run by the time exec returns; closing the window without a key leaves input_key as it was.
void QtOcrOptionsDialog::captureInputKey()
{
    QtInputKeyDialog prompt;
    connect(&prompt, &QtInputKeyDialog::key_pressed, this, &QtOcrOptionsDialog::save_input_key);
    prompt.exec();
}
