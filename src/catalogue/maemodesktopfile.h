#ifndef MAEMODESKTOPFILE_H
#define MAEMODESKTOPFILE_H

#include <string>
#include <vector>

// One launchable entry: an installed application read from its desktop file,
// or a contact turned into a call command.
struct MaemoDesktopFile
{
    MaemoDesktopFile(const std::string &filename, const std::string &phone_number);

    static bool FileExists(const std::string &filename);
    static std::vector<std::string> GetLinesInFile(const std::string &filename);

    std::string m_name;
    std::string m_exec;
    std::string m_filename;
    std::string m_icon_filename;
};

#endif // MAEMODESKTOPFILE_H
