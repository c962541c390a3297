#ifndef MIMEAPPS_H
#define MIMEAPPS_H

#include <QString>
#include <QStringList>
#include <QVector>

// What the mimeapps.list files say of one MIME type, by the XDG rules for
// MIME applications. The files come most important first: the user's, the
// system's, then the deprecated ones of the data folders, each desktop's own
// "<desktop>-mimeapps.list" before the plain one; a desktop's own list may
// only name defaults.
class MimeApps
{
public:
    MimeApps(const QStringList &list_files, const QString &mime_type);

    // The desktop file IDs to try, most wanted first: the defaults of every
    // list, then the added associations of every list, each unless that list
    // or a more important one removed it; then the IDs of the applications
    // that declare the type themselves, as given, unless any list removed
    // them. Names that are no desktop file ID are left out.
    QStringList candidates(const QStringList &declaring) const;

    // A desktop file ID names a file below an applications folder, with "-"
    // for each "/": an ID holding a "/" would name a path, such as one
    // leading out of every applications folder.
    static bool isDesktopFileId(const QString &id);

private:
    struct List
    {
        QStringList defaults;
        QStringList added;
        QStringList removed;
    };

    QVector<List> m_lists;
};

#endif // MIMEAPPS_H
