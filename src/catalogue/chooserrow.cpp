/*
 * Works out a row's letter once, at construction, while its rank is read afresh at each
 * comparison.
 */
#include "catalogue/chooserrow.h"

#include "catalogue/baseletter.h"

#include <tuple>

ChooserRow::ChooserRow(const QString &name, std::size_t entry, QListWidget *list)
    : QListWidgetItem(name, list, QListWidgetItem::UserType)
    , m_entry(entry)
    , m_letter(BaseLetter::of(name))
{
}

// The list holds nothing but rows of ours.
bool ChooserRow::operator<(const QListWidgetItem &other) const
{
    const auto &row = static_cast<const ChooserRow &>(other);
    // Entry 9 with rank 0 sorts before entry 2 with rank 1.
    return std::tie(m_rank, m_entry) < std::tie(row.m_rank, row.m_entry);
}
