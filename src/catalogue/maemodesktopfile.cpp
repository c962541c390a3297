#include "catalogue/maemodesktopfile.h"

#include "common/desktopentry/desktopentrygroup.h"
#include "common/desktopentry/execline.h"
#include "common/diagnostics.h"
#include "common/outsidefile.h"

namespace {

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
{
    TRACE_FUNC;
    const OutsideFile file(filename, DesktopEntryGroup::MaxFileSize);
    *this = file.isRead() ? MaemoDesktopFile(filename, DesktopEntryGroup(file.bytes()))
                          : callEntry(filename, phone_number);
}

MaemoDesktopFile::MaemoDesktopFile(const std::string &filename, const DesktopEntryGroup &keys)
    : m_name(keys.value("Name"))
    , m_exec(ExecLine::withoutFieldCodes(keys.value("Exec")))
    , m_filename(filename)
    , m_icon_filename(keys.value("Icon"))
{
    TRACE_FUNC;
    if (!m_icon_filename.empty())
        TRACE(m_icon_filename);
}

MaemoDesktopFile MaemoDesktopFile::callEntry(const std::string &label,
                                             const std::string &phone_number)
{
    MaemoDesktopFile entry;
    entry.m_name = label;
    entry.m_exec = callCommand(phone_number);
    entry.m_filename = label;
    entry.m_icon_filename = ContactIcon;
    return entry;
}

// Built from the command, the number gives the command back: anything else
// is no call command.
bool MaemoDesktopFile::callNumber(const std::string &command, std::string *phone_number)
{
    const std::string call = CallCommand;
    const std::size_t marker = call.find("%1");
    const std::size_t rest = call.size() - marker - 2;
    if (command.size() < call.size() - 2 || command.compare(0, marker, call, 0, marker) != 0)
        return false;
    std::string number = command.substr(marker, command.size() - marker - rest);
    for (std::size_t quote = number.find("\"\"\""); quote != std::string::npos;
         quote = number.find("\"\"\"", quote + 1))
        number.erase(quote, 2);
    if (callCommand(number) != command)
        return false;
    *phone_number = number;
    return true;
}

bool MaemoDesktopFile::FileExists(const std::string &filename)
{
    return OutsideFile::isRegularFile(filename);
}

// A file that turns out unreadable after the check reads as an empty one.
std::vector<std::string> MaemoDesktopFile::GetLinesInFile(const std::string &filename)
{
    ASSERT(FileExists(filename));
    return DesktopEntryGroup::splitLines(
            OutsideFile(filename, DesktopEntryGroup::MaxFileSize).bytes());
}
