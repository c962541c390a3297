#ifndef QTSELECTAPPLICATIONDIALOG_H
#define QTSELECTAPPLICATIONDIALOG_H

#include <QDialog>
#include <QTimer>

#include <memory>
#include <string>

class ApplicationList;
class Catalogue;
class ChooserRow;
class QListWidgetItem;

namespace Ui {
class QtSelectApplicationDialog;
}

// The chooser: one row per catalogue entry, narrowed to one letter. It only
// emits signals; the controller decides what is shown and what runs. It
// holds the catalogue while on screen, so that the rows stay as the user
// sees them, and takes a rebuilt catalogue the next time it is narrowed.
// Asked before the catalogue's first build has ended, it waits for it, and
// says so if that takes long.
class QtSelectApplicationDialog : public QDialog
{
    Q_OBJECT

public:
    explicit QtSelectApplicationDialog(Catalogue &catalogue, QWidget *parent = nullptr);
    ~QtSelectApplicationDialog() override;

    static constexpr int WaitingNoticeMs = 500;

    // Where the reading was unsure, the rows of the second letter follow
    // those of the first.
    void filter_by_letter(char letter, char second = ' ');
    // The kinds of entry the preferences ask for; with neither, the chooser
    // says so instead of showing an empty list.
    void showKinds(bool applications, bool contacts);
    // Lets the live screen show through a dim plate instead of the picture
    // behind the rows, where the screen cannot be pictured.
    void setOverLiveScreen(bool live);

signals:
    void close_me();
    void write_again();
    // A tapped application: the name it shows and the command it starts.
    void startApplication(const QString &name, const std::string &command);
    // A tapped contact: the number to call.
    void call_contact(const std::string &number);
    // A tap names the letter the user meant: the base letter of the tapped
    // name, 'A' to 'Z'. Said before the entry is started or called.
    void letter_confirmed(char letter);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private slots:
    void on_button_write_clicked();
    void on_button_close_clicked();
    void on_listWidget_itemClicked(QListWidgetItem *item);

private:
    void takeEntries();
    void showRows(char letter, char second);
    void rankRows(char second);
    void catalogueRebuilt();
    bool isKindShown(const ChooserRow *row) const;

    Ui::QtSelectApplicationDialog *ui;
    Catalogue &m_catalogue;
    // What the rows show.
    std::shared_ptr<const ApplicationList> m_entries;
    // Asked for before there were any entries.
    char m_waiting_letter = '\0';
    char m_waiting_second = ' ';
    // The rows are not in the catalogue's order.
    bool m_reordered = false;
    QTimer m_waiting;
    bool m_show_applications = true;
    bool m_show_contacts = true;
};

#endif // QTSELECTAPPLICATIONDIALOG_H
