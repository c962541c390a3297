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

    // Each byte is one character and back, so entry names survive the trip
    // through a widget unchanged.
    static QString ToDisplayText(const std::string &bytes);
    static std::string FromDisplayText(const QString &text);

private:
    static std::string ApplicationsFolder();
    void AddApplications();
    void AddContacts();
};

#endif // APPLICATIONLIST_H
