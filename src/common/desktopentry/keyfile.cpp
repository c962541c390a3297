/*
 * Parses a key file line by line into nested maps, with a pointer to the current group carried
 * from each header to the keys below it. Lookups then read the maps alone.
 */
#include "common/desktopentry/keyfile.h"

#include "common/desktopentry/desktopentrygroup.h"

#include <QStringList>

KeyFile::KeyFile(const std::string &content)
{
    QMap<QString, QString> *group = nullptr;
    for (const std::string &line : DesktopEntryGroup::splitLines(content)) {
        const QString text = QString::fromUtf8(line.data(), int(line.size())).trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']'))) {
            // Creates the group or returns to an existing one, so a repeated header adds to the
            // same keys and even an empty group exists.
            group = &m_groups[text.mid(1, text.size() - 2)];
            continue;
        }
        const int equals = text.indexOf(QLatin1Char('='));
        // Keys before the first header belong to no group.
        if (!group || text.startsWith(QLatin1Char('#')) || equals <= 0)
            continue;
        group->insert(text.left(equals).trimmed(), text.mid(equals + 1).trimmed());
    }
}

QString KeyFile::value(const QString &group, const QString &key) const
{
    return m_groups.value(group).value(key);
}

QStringList KeyFile::list(const QString &group, const QString &key) const
{
    QStringList items;
    // "a.desktop; ;b.desktop;" gives two items: the split drops the empty end, the trimmed check
    // the blank.
    for (const QString &item : value(group, key).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items += trimmed;
    }
    return items;
}
