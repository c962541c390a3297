#ifndef DESKTOPFILESEARCH_H
#define DESKTOPFILESEARCH_H

#include <QStringList>

#include <string>
#include <vector>

class DesktopEntryGroup;

// The applications a desktop lists, found as desktops find them: every
// "*.desktop" file of each folder and its subfolders, known by its desktop
// file ID (its path below the folder, with "/" turned into "-"), where an ID
// found in an earlier folder hides the same ID in every later one. Entries
// are shown or not by OnlyShowIn and NotShowIn against the session's
// desktops, and named in the language of the session's messages.
class DesktopFileSearch
{
public:
    struct File
    {
        QString id;
        std::string path;
    };

    explicit DesktopFileSearch(const QStringList &folders);

    // The files that give the applications, folder by folder in order of
    // precedence, within a folder by ID.
    std::vector<File> files() const;
    // The files that give the applications, by ID ignoring case.
    std::vector<std::string> paths() const;
    // Why the entry is not shown on this session's desktops, or null.
    const char *reasonNotShownHere(const DesktopEntryGroup &keys) const;
    // "Name[ll_CC@MOD]", "Name[ll_CC]", "Name[ll@MOD]", "Name[ll]", then "Name".
    std::string name(const DesktopEntryGroup &keys) const;

    static QString desktopFileId(const QString &relativePath);
    // The locale names a localized key may carry for a locale such as
    // "de_DE.UTF-8@euro", most specific first; none for "C" and "POSIX".
    static std::vector<std::string> localeKeys(const QString &locale);

private:
    static QString messagesLocale();
    static std::vector<std::string> listOf(const std::string &value);

    QStringList m_folders;
    std::vector<std::string> m_desktops;
    std::vector<std::string> m_locales;
};

#endif // DESKTOPFILESEARCH_H
