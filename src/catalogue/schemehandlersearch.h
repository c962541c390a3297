#ifndef SCHEMEHANDLERSEARCH_H
#define SCHEMEHANDLERSEARCH_H

#include "platform/schemehandler.h"

#include <QString>
#include <QStringList>

class DesktopFileCache;

// Finds the desktop's application for a kind of address among the desktop
// files of the desktop's folders, read through the catalogue's cache so that
// a build reads each of them once, on the catalogue's thread. The choice is
// the XDG one: the candidates the mimeapps.list files and the files'
// MimeType lines give, in that order (MimeApps), the first installed one
// winning: not hidden, its TryExec program there, its command's program there.
class SchemeHandlerSearch
{
public:
    SchemeHandlerSearch(const QString &scheme, const QStringList &folders);

    SchemeHandler find(DesktopFileCache &desktop_files) const;

private:
    QString m_mime_type;
    QStringList m_folders;
};

#endif // SCHEMEHANDLERSEARCH_H
