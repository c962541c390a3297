#include "catalogue/applicationlist.h"

#include "catalogue/desktopfilecache.h"
#include "catalogue/desktopfilesearch.h"
#include "common/desktopentry/desktopentrygroup.h"
#include "common/desktopentry/displaytext.h"
#include "common/diagnostics.h"
#include "platform/vcardcontactstore.h"
#include "platform/xdgapplicationfolders.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

ApplicationList::ApplicationList()
{
    TRACE_FUNC;
    DesktopFileCache desktop_files;
    VCardContactStore contacts;
    build(desktop_files, contacts, QList<ContactCard>());
}

ApplicationList::ApplicationList(DesktopFileCache &desktop_files, const VCardContactStore &contacts,
                                 const QList<ContactCard> &desktop_contacts)
{
    TRACE_FUNC;
    build(desktop_files, contacts, desktop_contacts);
}

bool ApplicationList::FileExists(const std::string &filename)
{
    return QFileInfo::exists(QFile::decodeName(QByteArray::fromStdString(filename)));
}

std::vector<std::string> ApplicationList::GetFilenamesInFolder(const std::string &folder_name)
{
    TRACE_FUNC;
    const QDir folder(QFile::decodeName(QByteArray::fromStdString(folder_name)));
    std::vector<std::string> file_names;
    for (const QFileInfo &info : folder.entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
        // The listing keeps links to pipes and devices; reading one would
        // block the start-up.
        if (!info.isFile())
            continue;
        file_names.push_back(QFile::encodeName(info.fileName()).toStdString());
    }
    TRACE(file_names.size());
    return file_names;
}

std::vector<std::string> ApplicationList::GetInstalledAppsNames()
{
    TRACE_FUNC;
    return GetFilenamesInFolder(applicationsFolder());
}

// A desktop file can disappear between the listing and the check (a package
// being removed while the launcher starts); it is left out rather than
// stopping the launcher.
std::vector<std::string> ApplicationList::GetInstalledAppsDesktopFileNames()
{
    TRACE_FUNC;
    const std::string prefix = applicationsFolder() + "/";
    std::vector<std::string> v = GetInstalledAppsNames();
    std::size_t i = 0;
    while (i < v.size()) {
        v[i] = prefix + v[i];
        if (FileExists(v[i])) {
            ++i;
            continue;
        }
        TRACE(v[i]);
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return v;
}

QStringList ApplicationList::sourceFolders(const VCardContactStore &contacts)
{
    return XdgApplicationFolders().folders() + QStringList { contacts.folder() };
}

std::string ApplicationList::applicationsFolder()
{
    return QFile::encodeName(XdgApplicationFolders::phoneFolder()).toStdString();
}

void ApplicationList::build(DesktopFileCache &desktop_files, const VCardContactStore &contacts,
                            const QList<ContactCard> &desktop_contacts)
{
    addApplications(desktop_files);
    desktop_files.forgetUnused();
    m_application_count = size();
    addContacts(contacts, desktop_contacts);
}

// The phone's folder is read as the phone's own menu reads it, by file name;
// elsewhere the applications are those the desktop's menus show, by the
// name they show (desktop file IDs such as "org.gnome.Calculator.desktop"
// say little of it), then by ID.
void ApplicationList::addApplications(DesktopFileCache &desktop_files)
{
    const XdgApplicationFolders folders;
    LeftOut left_out;
    if (folders.isPhoneFolder()) {
        for (const std::string &path : GetInstalledAppsDesktopFileNames())
            addApplication(path, desktop_files, nullptr, &left_out);
        traceLeftOut(left_out);
        return;
    }
    const DesktopFileSearch search(folders.folders());
    for (const std::string &path : search.paths())
        addApplication(path, desktop_files, &search, &left_out);
    traceLeftOut(left_out);
    std::stable_sort(begin(), end(), [](const MaemoDesktopFile &a, const MaemoDesktopFile &b) {
        return DisplayText::fromBytes(a.m_name).compare(DisplayText::fromBytes(b.m_name),
                                                        Qt::CaseInsensitive)
                < 0;
    });
}

// Each desktop file is opened and read once, and the entry made from those
// bytes: a file that vanished, changed into something else or became
// unreadable since it was listed is traced and left out.
void ApplicationList::addApplication(const std::string &path, DesktopFileCache &desktop_files,
                                     const DesktopFileSearch *search, LeftOut *left_out)
{
    std::string failure;
    const DesktopEntryGroup *keys = desktop_files.keys(path, &failure);
    if (!keys) {
        TRACE("AL-1");
        TRACE(path);
        TRACE(failure);
        return;
    }
    const char *reason = keys->reasonToLeaveOut();
    if (!reason && search)
        reason = search->reasonNotShownHere(*keys);
    if (reason) {
        ++(*left_out)[reason];
        return;
    }
    push_back(MaemoDesktopFile(path, *keys));
    if (search)
        back().m_name = search->name(*keys);
}

// A desktop has hundreds of entries its menus keep out of sight, and the
// catalogue is rebuilt whenever its files change: the trace counts them by
// reason rather than naming each.
void ApplicationList::traceLeftOut(const LeftOut &left_out)
{
    if (left_out.empty())
        return;
    std::string counts;
    for (const auto &[reason, count] : left_out)
        counts += (counts.empty() ? "" : "; ") + std::string(reason) + ": " + std::to_string(count);
    TRACE("AL-2");
    TRACE(counts);
}

// Names, numbers, addresses and notes are the user's own and stay inside the
// program, and a resident launcher rebuilds its catalogue again and again:
// its messages only count the contacts. Card files are often named after the
// person, so only the store's folder is named.
void ApplicationList::addContacts(const VCardContactStore &store,
                                  const QList<ContactCard> &desktop_contacts)
{
    const QList<ContactCard> from_folder = store.contacts();
    qDebug() << "----> Size of contacts:" << from_folder.size() << "in" << store.folder();
    if (!desktop_contacts.isEmpty())
        qDebug() << "----> Size of contacts:" << desktop_contacts.size()
                 << "in the desktop's contact store";
    const QList<ContactCard> contacts = from_folder + desktop_contacts;
    int without_number = 0;
    for (const ContactCard &contact : contacts) {
        if (contact.numbers.isEmpty()) {
            ++without_number;
            continue;
        }
        push_back(MaemoDesktopFile::callEntry(DisplayText::toBytes(contact.name),
                                              DisplayText::toBytes(contact.numbers.first())));
    }
    qDebug() << "Creating:" << contacts.size() - without_number
             << "with the first of their numbers;" << without_number << "without a number";
}
