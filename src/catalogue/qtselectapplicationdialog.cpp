#include "catalogue/qtselectapplicationdialog.h"

#include "app/diagnostics.h"

#include "ui_qtselectapplicationdialog.h"

#include <QColor>
#include <QDebug>

#include <algorithm>

QtSelectApplicationDialog::QtSelectApplicationDialog(QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::QtSelectApplicationDialog)
    , m_list(new ApplicationList)
{
    TRACE_FUNC;
    ui->setupUi(this);
    ASSERT(m_list);
    for (const MaemoDesktopFile &entry : *m_list.get()) {
        auto *row = new QListWidgetItem(ApplicationList::ToDisplayText(entry.m_name), ui->listWidget);
        row->setToolTip(ApplicationList::ToDisplayText(entry.m_filename));
        row->setBackground(QColor(QStringLiteral("transparent")));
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
        const std::string name = ApplicationList::FromDisplayText(row->text());
        const bool shown = show_all || (!name.empty() && name.front() == letter);
        row->setHidden(!shown);
        matched = matched || shown;
    }
    if (!matched)
        filter_by_letter(' ');
}

void QtSelectApplicationDialog::on_button_write_clicked()
{
    emit write_again();
}

void QtSelectApplicationDialog::on_button_close_clicked()
{
    emit close_me();
}

// Rows are found by name, not by position: of entries sharing a name, the
// first in the catalogue is started.
void QtSelectApplicationDialog::on_listWidget_itemClicked(QListWidgetItem *item)
{
    const std::string name = ApplicationList::FromDisplayText(item->text());
    const auto entry = std::find_if(m_list->begin(), m_list->end(),
                                    [&name](const MaemoDesktopFile &e) { return e.m_name == name; });
    if (entry == m_list->end())
        return;
    qDebug() << "emiting signal with: " << ApplicationList::ToDisplayText(entry->m_exec);
    emit startApplication(entry->m_exec);
}
