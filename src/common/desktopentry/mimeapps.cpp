/*
 * Reads each mimeapps.list once at construction and keeps what it says of one MIME type, in the
 * order given. That order is the order of importance, and candidates() relies on it when it merges
 * defaults, additions and declared applications while applying removals.
 */
#include "common/desktopentry/mimeapps.h"

#include "common/desktopentry/keyfile.h"
#include "common/outsidefile.h"

#include <QFileInfo>
#include <QSet>

namespace {

// mimeapps.list and its desktop-specific variants are small key files.
constexpr std::size_t MaxListSize = 1024 * 1024;

bool isDesktopSpecific(const QString &list_file)
{
    return QFileInfo(list_file).fileName() != QLatin1String("mimeapps.list");
}

} // namespace

MimeApps::MimeApps(const QStringList &list_files, const QString &mime_type)
{
    for (const QString &path : list_files) {
        const OutsideFile file(path, MaxListSize);
        // An unreadable list adds nothing, and the rest keep their order.
        if (!file.isRead())
            continue;
        const KeyFile keys(file.bytes());
        List list;
        list.defaults = keys.list(QStringLiteral("Default Applications"), mime_type);
        if (!isDesktopSpecific(path)) {
            list.added = keys.list(QStringLiteral("Added Associations"), mime_type);
            list.removed = keys.list(QStringLiteral("Removed Associations"), mime_type);
        }
        m_lists += list;
    }
}

// A removal holds for the list that makes it and every less important one.
QStringList MimeApps::candidates(const QStringList &declaring) const
{
    QStringList ids;
    const auto take = [&ids](const QString &id, const QSet<QString> &removed) {
        // The first mention of an ID fixes its place; later ones are ignored.
        if (isDesktopFileId(id) && !removed.contains(id) && !ids.contains(id))
            ids += id;
    };
    for (QStringList List::*group : { &List::defaults, &List::added }) {
        // Starts empty for each pass and grows list by list: if the second list removes an ID, the
        // first list's default for it stays, but a third list's is dropped.
        QSet<QString> removed;
        for (const List &list : m_lists) {
            removed.unite(QSet<QString>(list.removed.cbegin(), list.removed.cend()));
            for (const QString &id : list.*group)
                take(id, removed);
        }
    }
    // Declared applications rank below every list, so all removals are gathered before the first
    // is taken.
    QSet<QString> removed;
    for (const List &list : m_lists)
        removed.unite(QSet<QString>(list.removed.cbegin(), list.removed.cend()));
    for (const QString &id : declaring)
        take(id, removed);
    return ids;
}

bool MimeApps::isDesktopFileId(const QString &id)
{
    return id.endsWith(QLatin1String(".desktop")) && !id.contains(QLatin1Char('/'))
            && !id.contains(QChar::Null);
}
