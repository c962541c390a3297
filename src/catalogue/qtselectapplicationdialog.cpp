#include "catalogue/qtselectapplicationdialog.h"

#include "app/diagnostics.h"

#include "ui_qtselectapplicationdialog.h"

#include <QColor>
#include <QDebug>
#include <QPainter>
#include <QStyle>

namespace {

// Byte for byte: A to Z are single bytes in UTF-8 as in Latin-1.
bool beginsWith(const std::string &name, char letter)
{
    return !name.empty() && name.front() == letter;
}

} // namespace

QtSelectApplicationDialog::QtSelectApplicationDialog(QWidget *parent)
    : QDialog(parent), ui(new Ui::QtSelectApplicationDialog), m_list(new ApplicationList)
{
    TRACE_FUNC;
    ui->setupUi(this);
    ASSERT(m_list);
    for (std::size_t i = 0; i < m_list->size(); ++i) {
        const MaemoDesktopFile &entry = m_list->at(i);
        auto *row =
                new QListWidgetItem(ApplicationList::toDisplayText(entry.m_name), ui->listWidget);
        row->setToolTip(ApplicationList::toDisplayText(entry.m_filename));
        row->setBackground(QColor(QStringLiteral("transparent")));
        row->setData(EntryRole, static_cast<qulonglong>(i));
    }
}

QtSelectApplicationDialog::~QtSelectApplicationDialog()
{
    delete ui;
}

// A space shows every row; so does a letter that begins no name, so the
// chooser is never empty while the catalogue is not.
void QtSelectApplicationDialog::filter_by_letter(char letter)
{
    TRACE_FUNC;
    const bool show_all = letter == ' ';
    bool matched = show_all;
    for (int i = 0; i < ui->listWidget->count(); ++i) {
        QListWidgetItem *row = ui->listWidget->item(i);
        const MaemoDesktopFile *entry = entryOf(row);
        const bool shown = show_all || (entry && beginsWith(entry->m_name, letter));
        row->setHidden(!shown);
        matched = matched || shown;
    }
    if (!matched)
        filter_by_letter(' ');
}

void QtSelectApplicationDialog::setOverLiveScreen()
{
    setAttribute(Qt::WA_TranslucentBackground);
    setProperty("overLiveScreen", true);
    style()->unpolish(this);
    style()->polish(this);
}

// The plate keeps the white rows readable over any screen, light or dark.
void QtSelectApplicationDialog::paintEvent(QPaintEvent *)
{
    if (!testAttribute(Qt::WA_TranslucentBackground))
        return;
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 200));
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
    const MaemoDesktopFile *entry = entryOf(item);
    if (!entry)
        return;
    qDebug() << "emiting signal with: " << ApplicationList::toDisplayText(entry->m_exec);
    emit startApplication(entry->m_exec);
}

const MaemoDesktopFile *QtSelectApplicationDialog::entryOf(const QListWidgetItem *row) const
{
    bool numbered = false;
    const qulonglong index = row->data(EntryRole).toULongLong(&numbered);
    return numbered && index < m_list->size() ? &m_list->at(index) : nullptr;
}
