#ifndef CHOOSERROW_H
#define CHOOSERROW_H

#include <QListWidgetItem>

#include <cstddef>

// One row of the chooser: an entry of the catalogue, shown by its name and
// filed under its name's base letter. Rows sort by the rank the chooser
// gives them, then by their entry's place in the catalogue.
class ChooserRow : public QListWidgetItem
{
public:
    ChooserRow(const QString &name, std::size_t entry, QListWidget *list);

    std::size_t entry() const { return m_entry; }
    // 'A' to 'Z', or '\0' for a name that begins with no Latin letter.
    char letter() const { return m_letter; }
    void setRank(int rank) { m_rank = rank; }

    bool operator<(const QListWidgetItem &other) const override;

private:
    std::size_t m_entry;
    char m_letter;
    int m_rank = 0;
};

#endif // CHOOSERROW_H
