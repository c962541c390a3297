#ifndef QTSELECTAPPLICATIONDIALOG_H
#define QTSELECTAPPLICATIONDIALOG_H

#include "app/managedpointer.h"
#include "catalogue/applicationlist.h"

#include <QDialog>

#include <string>

class QListWidgetItem;

namespace Ui {
class QtSelectApplicationDialog;
}

// The chooser: one row per catalogue entry, narrowed to one letter. It only
// emits signals; the controller decides what is shown and what runs.
class QtSelectApplicationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QtSelectApplicationDialog(QWidget *parent = nullptr);
    ~QtSelectApplicationDialog() override;

    void filter_by_letter(char letter);
    // Lets the live screen show through a dim plate instead of the picture
    // behind the rows, where the screen cannot be pictured.
    void setOverLiveScreen();

signals:
    void close_me();
    void write_again();
    void startApplication(std::string app_filename);

protected:
    void paintEvent(QPaintEvent *event) override;

private slots:
    void on_button_write_clicked();
    void on_button_close_clicked();
    void on_listWidget_itemClicked(QListWidgetItem *item);

private:
    static constexpr int EntryRole = Qt::UserRole;

    const MaemoDesktopFile *entryOf(const QListWidgetItem *row) const;

    Ui::QtSelectApplicationDialog *ui;
    ManagedPointer<ApplicationList> m_list;
};

#endif // QTSELECTAPPLICATIONDIALOG_H
