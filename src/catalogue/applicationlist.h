#ifndef APPLICATIONLIST_H
#define APPLICATIONLIST_H

#include "catalogue/maemodesktopfile.h"
#include "platform/contactcard.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

class DesktopEntryGroup;
class DesktopFileCache;
class DesktopFileSearch;
class VCardContactStore;

// Everything the user can launch: the installed applications by desktop file
// name (on a desktop by the name they show), then the contacts that have a
// phone number, in the store's order. Built completely by the constructor, from the files
// themselves or, given what earlier builds read, from the files that changed.
class ApplicationList : public std::vector<MaemoDesktopFile>
{
public:
    ApplicationList();
    // The desktop's contacts, from its contact store, come after those of the
    // vCard folder.
    ApplicationList(DesktopFileCache &desktop_files, const VCardContactStore &contacts,
                    const QList<ContactCard> &desktop_contacts = QList<ContactCard>());

    static bool FileExists(const std::string &filename);
    static std::vector<std::string> GetFilenamesInFolder(const std::string &folder_name);
    static std::vector<std::string> GetInstalledAppsNames();
    static std::vector<std::string> GetInstalledAppsDesktopFileNames();

    // Every folder whose files the catalogue is made of.
    static QStringList sourceFolders(const VCardContactStore &contacts);

    // Entry index is an installed application, not a contact.
    bool isApplication(std::size_t index) const { return index < m_application_count; }

    bool operator==(const ApplicationList &other) const
    {
        return m_application_count == other.m_application_count
                && static_cast<const std::vector<MaemoDesktopFile> &>(*this) == other;
    }

private:
    // How many entries were left out, by reason.
    using LeftOut = std::map<std::string, int>;

    static std::string applicationsFolder();
    static void traceLeftOut(const LeftOut &left_out);
    void build(DesktopFileCache &desktop_files, const VCardContactStore &contacts,
               const QList<ContactCard> &desktop_contacts);
    void addApplications(DesktopFileCache &desktop_files);
    void addApplication(const std::string &path, DesktopFileCache &desktop_files,
                        const DesktopFileSearch *search, LeftOut *left_out);
    void addContacts(const VCardContactStore &store, const QList<ContactCard> &desktop_contacts);

    std::size_t m_application_count = 0;
};

#endif // APPLICATIONLIST_H
