#include "catalogue/maemodesktopfile.h"

#include "app/diagnostics.h"

#include <fstream>

namespace {

constexpr std::size_t KeyLength = 5;

const char *const ContactIcon = ":/images/MorvaneIcon80x80.png";

const char *const CallCommand =
    "/usr/bin/dbus-send --system --type=method_call --print-reply --dest=com.nokia.csd.Call "
    "/com/nokia/csd/call com.nokia.csd.Call.CreateWith string:\"%1\" uint32:0";

// The launcher splits commands like QProcess::splitCommand: inside double
// quotes, three quotes in a row stand for one literal quote and never end
// the argument, so the number cannot touch any other argument.
std::string quotedArgumentText(const std::string &text)
{
    std::string quoted;
    for (const char byte : text) {
        if (byte == '"')
            quoted += "\"\"\"";
        else
            quoted += byte;
    }
    return quoted;
}

std::string callCommand(const std::string &phone_number)
{
    std::string command = CallCommand;
    command.replace(command.find("%1"), 2, quotedArgumentText(phone_number));
    return command;
}

} // namespace

MaemoDesktopFile::MaemoDesktopFile(const std::string &filename, const std::string &phone_number)
    : m_filename(filename)
{
    TRACE_FUNC;
    if (!FileExists(filename)) {
        m_name = filename;
        m_icon_filename = ContactIcon;
        m_exec = callCommand(phone_number);
        return;
    }
    // Group headers are not interpreted: a key counts in whichever group it
    // stands, and a later line replaces an earlier one.
    for (const std::string &line : GetLinesInFile(filename)) {
        if (line.size() <= KeyLength)
            continue;
        const std::string key = line.substr(0, KeyLength);
        const std::string value = line.substr(KeyLength);
        if (key == "Name=") {
            m_name = value;
        } else if (key == "Icon=") {
            m_icon_filename = value;
            TRACE(m_icon_filename);
        } else if (key == "Exec=") {
            m_exec = value;
        }
    }
}

bool MaemoDesktopFile::FileExists(const std::string &filename)
{
    return std::ifstream(filename, std::ios::binary).is_open();
}

std::vector<std::string> MaemoDesktopFile::GetLinesInFile(const std::string &filename)
{
    ASSERT(FileExists(filename));
    std::ifstream file(filename, std::ios::binary);
    std::vector<std::string> lines;
    // Testing the stream before each read gives a file that ends with a line
    // feed one last, empty line. A read error (a directory opens, but cannot
    // be read) ends the loop like the end of the file does.
    while (file.good()) {
        std::string line;
        std::getline(file, line);
        lines.push_back(line);
    }
    return lines;
}
