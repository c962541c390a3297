#ifndef QTINPUTKEYDIALOG_H
#define QTINPUTKEYDIALOG_H

#include <QDialog>

namespace Ui {
class QtInputKeyDialog;
}

// Asks for one key press and reports the low byte of its Qt key code.
class QtInputKeyDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QtInputKeyDialog(QWidget *parent = nullptr);
    ~QtInputKeyDialog() override;

signals:
    void key_pressed(char c);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Ui::QtInputKeyDialog *ui = nullptr;
};

#endif // QTINPUTKEYDIALOG_H
