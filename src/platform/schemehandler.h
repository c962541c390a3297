#ifndef SCHEMEHANDLER_H
#define SCHEMEHANDLER_H

#include <QString>
#include <QStringList>

#include <string>

// The desktop's application for one kind of address (tel:, say), found as
// the XDG MIME applications rules say: the first installed application
// named for x-scheme-handler/<scheme> under "Default Applications" in the
// mimeapps.list files, most important file first, else the first under
// "Added Associations".
class SchemeHandler
{
public:
    explicit SchemeHandler(const QString &scheme);

    bool isFound() const { return !m_exec.empty(); }
    QString desktopFile() const { return m_desktop_file; }
    // The handler's command for url, to be started as every entry's
    // command is.
    std::string command(const std::string &url) const;

    // The mimeapps.list files that may exist, most important first.
    static QStringList listFiles();

private:
    bool take(const QString &desktop_file_id);

    QString m_desktop_file;
    std::string m_exec;
};

#endif // SCHEMEHANDLER_H
