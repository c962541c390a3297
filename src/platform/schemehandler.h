#ifndef SCHEMEHANDLER_H
#define SCHEMEHANDLER_H

#include <QString>
#include <QStringList>

#include <string>

// The desktop's application for one kind of address (tel:, say), as the
// catalogue found it among the desktop files it reads: a plain value, empty
// where the desktop has none.
class SchemeHandler
{
public:
    SchemeHandler() = default;
    SchemeHandler(const QString &desktop_file, const std::string &exec);

    bool isFound() const { return !m_exec.empty(); }
    QString desktopFile() const { return m_desktop_file; }
    // The handler's command for url, to be started as every entry's
    // command is.
    std::string command(const std::string &url) const;

    bool operator==(const SchemeHandler &other) const
    {
        return m_desktop_file == other.m_desktop_file && m_exec == other.m_exec;
    }

    // The mimeapps.list files that may exist, most important first.
    static QStringList listFiles();
    // The folders that hold those files, beside the applications folders.
    static QStringList configFolders();

private:
    QString m_desktop_file;
    std::string m_exec;
};

#endif // SCHEMEHANDLER_H
