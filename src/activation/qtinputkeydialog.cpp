#include "activation/qtinputkeydialog.h"
#include "ui_qtinputkeydialog.h"

#include <QKeyEvent>

QtInputKeyDialog::QtInputKeyDialog(QWidget *parent) : QDialog(parent), ui(new Ui::QtInputKeyDialog)
{
    ui->setupUi(this);
}

QtInputKeyDialog::~QtInputKeyDialog()
{
    delete ui;
}

// Every key is the answer, Escape and Return included, so the base class
// never gets to reject or accept the prompt.
void QtInputKeyDialog::keyPressEvent(QKeyEvent *event)
{
    emit key_pressed(static_cast<char>(event->key() & 0xFF));
    close();
}
