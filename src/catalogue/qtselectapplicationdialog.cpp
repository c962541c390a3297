#include "catalogue/qtselectapplicationdialog.h"

#include "catalogue/applicationlist.h"
#include "catalogue/baseletter.h"
#include "catalogue/catalogue.h"
#include "catalogue/chooserrow.h"
#include "common/commandline.h"
#include "common/desktopentry/displaytext.h"
#include "common/diagnostics.h"

#include "ui_qtselectapplicationdialog.h"

#include <QColor>
#include <QDebug>
#include <QPainter>

#include <utility>

QtSelectApplicationDialog::QtSelectApplicationDialog(Catalogue &catalogue, QWidget *parent)
    : QDialog(parent), ui(new Ui::QtSelectApplicationDialog), m_catalogue(catalogue)
{
    TRACE_FUNC;
    ui->setupUi(this);
    ui->label_no_kinds->hide();
    ui->label_waiting->hide();
    m_waiting.setSingleShot(true);
    m_waiting.setInterval(WaitingNoticeMs);
    connect(&m_waiting, &QTimer::timeout, ui->label_waiting, &QWidget::show);
    connect(&m_catalogue, &Catalogue::rebuilt, this, &QtSelectApplicationDialog::catalogueRebuilt);
    takeEntries();
}

QtSelectApplicationDialog::~QtSelectApplicationDialog()
{
    delete ui;
}

// A space shows every row of the kinds asked for; so does a letter that
// begins no name among them, so the chooser is never empty while they are
// not. Users trace the letter they see, so a name shows under its first
// letter's base letter, whatever its case and accents; a name that begins
// with no Latin letter shows only when every row does.
void QtSelectApplicationDialog::filter_by_letter(char letter, char second)
{
    TRACE_FUNC;
    takeEntries();
    if (!m_entries) {
        m_waiting_letter = letter;
        m_waiting_second = second;
        m_waiting.start();
        return;
    }
    showRows(letter, second);
}

void QtSelectApplicationDialog::showRows(char letter, char second)
{
    const bool show_all = letter == ' ';
    const char wanted = BaseLetter::of(QString(QLatin1Char(letter)));
    const char also = show_all ? '\0' : BaseLetter::of(QString(QLatin1Char(second)));
    bool matched = show_all;
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        auto *row = static_cast<ChooserRow *>(ui->listWidget->item(i));
        const bool shown = isKindShown(row)
                && (show_all || (wanted && row->letter() == wanted)
                    || (also && row->letter() == also));
        row->setHidden(!shown);
        matched = matched || shown;
    }
    if (!matched)
        return showRows(' ', ' ');
    rankRows(also == wanted ? '\0' : also);
}

// Sorted only when the order changes: the second letter's rows go after the
// first's, and go back to their places the next time there is none.
void QtSelectApplicationDialog::rankRows(char second)
{
    if (!second && !m_reordered)
        return;
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        auto *row = static_cast<ChooserRow *>(ui->listWidget->item(i));
        row->setRank(second && row->letter() == second ? 1 : 0);
    }
    ui->listWidget->sortItems();
    m_reordered = second != '\0';
}

void QtSelectApplicationDialog::showKinds(bool applications, bool contacts)
{
    m_show_applications = applications;
    m_show_contacts = contacts;
    const bool none = !applications && !contacts;
    ui->listWidget->setHidden(none);
    ui->label_no_kinds->setHidden(!none);
}

void QtSelectApplicationDialog::setOverLiveScreen(bool live)
{
    setAttribute(Qt::WA_TranslucentBackground, live);
}

// The plate keeps the white rows readable over any screen, light or dark.
void QtSelectApplicationDialog::paintEvent(QPaintEvent *)
{
    if (!testAttribute(Qt::WA_TranslucentBackground))
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 200));
}

void QtSelectApplicationDialog::showEvent(QShowEvent *event)
{
    m_catalogue.hold(true);
    QDialog::showEvent(event);
}

void QtSelectApplicationDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    m_catalogue.hold(false);
}

void QtSelectApplicationDialog::on_button_write_clicked()
{
    emit write_again();
}

void QtSelectApplicationDialog::on_button_close_clicked()
{
    emit close_me();
}

// Each row knows its entry, so a tap starts exactly that entry, whatever
// other entries share its name.
void QtSelectApplicationDialog::on_listWidget_itemClicked(QListWidgetItem *item)
{
    const auto *row = static_cast<const ChooserRow *>(item);
    if (!m_entries || row->entry() >= m_entries->size())
        return;
    if (row->letter())
        emit letter_confirmed(row->letter());
    const MaemoDesktopFile &entry = m_entries->at(row->entry());
    if (!m_entries->isApplication(row->entry())) {
        emit call_contact(entry.m_number);
        return;
    }
    qDebug() << "emiting signal with: "
             << DisplayText::fromBytes(CommandLine::program(entry.m_exec));
    emit startApplication(DisplayText::fromBytes(entry.m_name), entry.m_exec);
}

// The first build ends the wait of a chooser asked for before it; later
// builds are taken the next time the chooser is narrowed, never under the
// user's finger.
void QtSelectApplicationDialog::catalogueRebuilt()
{
    if (!m_entries && m_waiting_letter) {
        m_waiting.stop();
        ui->label_waiting->hide();
        filter_by_letter(std::exchange(m_waiting_letter, '\0'), m_waiting_second);
    }
}

// Each row keeps the base letter of its name, worked out once.
void QtSelectApplicationDialog::takeEntries()
{
    const std::shared_ptr<const ApplicationList> latest = m_catalogue.entries();
    if (latest == m_entries)
        return;
    m_entries = latest;
    m_reordered = false;
    ui->listWidget->clear();
    const ApplicationList &entries = *m_entries;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const MaemoDesktopFile &entry = entries.at(i);
        auto *row = new ChooserRow(DisplayText::fromBytes(entry.m_name), i, ui->listWidget);
        row->setToolTip(DisplayText::fromBytes(entry.m_filename));
        row->setBackground(QColor(QStringLiteral("transparent")));
    }
}

bool QtSelectApplicationDialog::isKindShown(const ChooserRow *row) const
{
    return m_entries->isApplication(row->entry()) ? m_show_applications : m_show_contacts;
}
