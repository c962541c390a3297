#ifndef APPLICATIONLIST_H
#define APPLICATIONLIST_H

#include "catalogue/maemodesktopfile.h"

#include <QString>

#include <string>
#include <vector>

// Everything the user can launch: the installed applications by desktop file
// name, then the contacts that have a phone number, in the store's order.
// Built once, completely, by the constructor.
class ApplicationList : public std::vector<MaemoDesktopFile>
{
public:
    ApplicationList();

    static bool FileExists(const std::string &filename);
    static std::vector<std::string> GetFilenamesInFolder(const std::string &folder_name);
    static std::vector<std::string> GetInstalledAppsNames();
    static std::vector<std::string> GetInstalledAppsDesktopFileNames();

    // Entry bytes read as UTF-8 where they are UTF-8, else as Latin-1; text
    // goes back as UTF-8, so UTF-8 names survive the trip unchanged.
    static QString toDisplayText(const std::string &bytes);
    static std::string fromDisplayText(const QString &text);
    // The program a command starts, without its arguments: those of a
    // contact's call carry the number, which no output of ours may show.
    static std::string programOf(const std::string &command);

    // Entry index is an installed application, not a contact.
    bool isApplication(std::size_t index) const { return index < m_application_count; }

private:
    static std::string applicationsFolder();
    void addApplications();
    void addContacts();

    std::size_t m_application_count = 0;
};

#endif // APPLICATIONLIST_H
