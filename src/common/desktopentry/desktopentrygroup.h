#ifndef DESKTOPENTRYGROUP_H
#define DESKTOPENTRYGROUP_H

#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The keys of one desktop file as the launcher reads them: those of its
// "[Desktop Entry]" group, or those of every line in a file without any group
// header, as the phone's own files are written. A key begins at the first
// byte of its line and ends at the first "="; a later line replaces an
// earlier one, and a line with nothing after its "=" is skipped.
class DesktopEntryGroup
{
public:
    // Desktop files larger than this are no desktop files.
    static constexpr std::size_t MaxFileSize = 1024 * 1024;

    explicit DesktopEntryGroup(const std::string &content);

    // The lines of a file without their ends, a line feed or a carriage
    // return and a line feed, as files written on Windows or by hand have
    // them: a file ending with one has a last, empty line; a carriage return
    // anywhere else stays.
    static std::vector<std::string> splitLines(const std::string &content);

    // The value as written, empty when the key is absent.
    std::string value(const std::string &key) const;
    // Why the entry is kept out of menus, or null when it is listed.
    const char *reasonToLeaveOut() const;
    // Why the entry counts as not installed (hidden, or its TryExec program
    // missing), or null.
    const char *reasonNotInstalled() const;
    // A path to an executable file, or a name found on the executable
    // search path.
    static bool isInstalledProgram(const std::string &program);

private:
    static bool hasGroupHeader(const std::vector<std::string> &lines);
    static bool isGroupHeader(const std::string &line);
    static bool isEntryGroupHeader(const std::string &line);
    void readKey(const std::string &line);

    std::map<std::string, std::string> m_values;
};

#endif // DESKTOPENTRYGROUP_H
