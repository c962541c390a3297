#ifndef MAEMODESKTOPFILE_H
#define MAEMODESKTOPFILE_H

#include <cstddef>
#include <string>
#include <tuple>
#include <vector>

class DesktopEntryGroup;

// One launchable entry: an installed application read from its desktop file,
// with the command a tap starts, or a contact with the number a tap calls.
struct MaemoDesktopFile
{
    // Reads the desktop file at filename; a path that names no readable
    // desktop file makes a call entry named after the path instead.
    MaemoDesktopFile(const std::string &filename, const std::string &phone_number);
    // An application entry from the keys of the desktop file at filename.
    MaemoDesktopFile(const std::string &filename, const DesktopEntryGroup &keys);
    // A contact's call entry; its label is only a name, never a path.
    static MaemoDesktopFile callEntry(const std::string &label, const std::string &phone_number);

    bool operator==(const MaemoDesktopFile &other) const
    {
        return std::tie(m_name, m_exec, m_filename, m_icon_filename, m_number)
                == std::tie(other.m_name, other.m_exec, other.m_filename, other.m_icon_filename,
                            other.m_number);
    }

    static bool FileExists(const std::string &filename);
    static std::vector<std::string> GetLinesInFile(const std::string &filename);

    std::string m_name;
    std::string m_exec;
    std::string m_filename;
    std::string m_icon_filename;
    // A contact's number; an application has none.
    std::string m_number;

private:
    MaemoDesktopFile() = default;
};

#endif // MAEMODESKTOPFILE_H
