#ifndef XDGAPPLICATIONFOLDERS_H
#define XDGAPPLICATIONFOLDERS_H

#include <QString>
#include <QStringList>

// Where the desktop files of the installed applications are: the phone's own
// folder, or the one ZINTARO_APPLICATIONS_DIR names, read flat; where neither
// is there, the folders desktops read, by the XDG base directory rules: the
// user's data folder first, then each system data folder, subfolders
// included. Chosen once, when made, by looking at what the system has.
class XdgApplicationFolders
{
public:
    XdgApplicationFolders();

    static QString phoneFolder();

    bool isPhoneFolder() const { return m_phone; }
    // In order of precedence: a desktop file in an earlier folder hides one
    // with the same ID in a later folder.
    const QStringList &folders() const { return m_folders; }
    // The desktops the session runs under, as OnlyShowIn and NotShowIn name
    // them; empty where the session does not say.
    static QStringList currentDesktops();
    // The desktop's folders, whether or not the phone's folder is used.
    static QStringList xdgFolders();

private:
    bool m_phone = false;
    QStringList m_folders;
};

#endif // XDGAPPLICATIONFOLDERS_H
