#ifndef KEYFILE_H
#define KEYFILE_H

#include <QMap>
#include <QString>

#include <string>

// The groups and keys of a key file as GLib writes and reads them (a
// mimeapps.list, the description of a data source): "[Group]" headers,
// "key=value" lines with the blanks around key and value dropped, "#"
// comments. A group written twice is one group, and the last line of a key
// wins. Unlike a desktop file as the launcher reads it, no group is special.
class KeyFile
{
public:
    explicit KeyFile(const std::string &content);

    bool hasGroup(const QString &group) const { return m_groups.contains(group); }
    // The value as written, empty when the group or the key is absent.
    QString value(const QString &group, const QString &key) const;
    // A ";"-separated list, its items trimmed and the empty ones dropped.
    QStringList list(const QString &group, const QString &key) const;

private:
    QMap<QString, QMap<QString, QString>> m_groups;
};

#endif // KEYFILE_H
