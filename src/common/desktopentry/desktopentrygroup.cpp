/*
 * Turns a desktop file's text into a key map at construction and answers from it whether the entry
 * belongs in a menu. The lines are cut first and searched for a header, since that decides which
 * of them count. Later queries use the map alone, except that the TryExec check looks for the
 * program afresh at each call.
 */
#include "common/desktopentry/desktopentrygroup.h"

#include <QFile>
#include <QStandardPaths>

namespace {

bool isTrue(const std::string &value)
{
    // Exact match: "True" and "1" count as false, as does an absent key.
    return value == "true";
}

} // namespace

DesktopEntryGroup::DesktopEntryGroup(const std::string &content)
{
    const std::vector<std::string> lines = splitLines(content);
    const bool grouped = hasGroupHeader(lines);
    // Without a header this stays true for every line; with one, "[Desktop Action New]" turns it
    // off, so a Name there cannot replace the entry's.
    bool in_entry_group = !grouped;
    for (const std::string &line : lines) {
        if (grouped && isGroupHeader(line))
            in_entry_group = isEntryGroupHeader(line);
        else if (in_entry_group)
            readKey(line);
    }
}

std::vector<std::string> DesktopEntryGroup::splitLines(const std::string &content)
{
    std::vector<std::string> lines;
    std::size_t begin = 0;
    for (std::size_t end = content.find('\n'); end != std::string::npos;
         end = content.find('\n', begin)) {
        // For "A=1\r\n" end is 4, so the length is 4 - 0 - 1 = 3. On an empty line end equals
        // begin, and end - 1 would lie outside it.
        const bool crlf = end > begin && content[end - 1] == '\r';
        lines.push_back(content.substr(begin, end - begin - (crlf ? 1 : 0)));
        begin = end + 1;
    }
    lines.push_back(content.substr(begin));
    return lines;
}

std::string DesktopEntryGroup::value(const std::string &key) const
{
    const auto found = m_values.find(key);
    return found == m_values.end() ? std::string() : found->second;
}

// As menus do: entries that ask not to be shown, and entries whose program
// is not installed.
const char *DesktopEntryGroup::reasonToLeaveOut() const
{
    if (isTrue(value("NoDisplay")))
        return "NoDisplay=true";
    return reasonNotInstalled();
}

const char *DesktopEntryGroup::reasonNotInstalled() const
{
    if (isTrue(value("Hidden")))
        return "Hidden=true";
    const std::string try_exec = value("TryExec");
    // An entry without TryExec makes no demand and passes.
    if (!try_exec.empty() && !isInstalledProgram(try_exec))
        return "TryExec names no installed program";
    return nullptr;
}

bool DesktopEntryGroup::isInstalledProgram(const std::string &program)
{
    return !program.empty()
            && !QStandardPaths::findExecutable(
                        QFile::decodeName(QByteArray::fromStdString(program)))
                        .isEmpty();
}

bool DesktopEntryGroup::hasGroupHeader(const std::vector<std::string> &lines)
{
    for (const std::string &line : lines) {
        if (isGroupHeader(line))
            return true;
    }
    return false;
}

bool DesktopEntryGroup::isGroupHeader(const std::string &line)
{
    return !line.empty() && line.front() == '[';
}

bool DesktopEntryGroup::isEntryGroupHeader(const std::string &line)
{
    return line == "[Desktop Entry]";
}

void DesktopEntryGroup::readKey(const std::string &line)
{
    const std::size_t equals = line.find('=');
    // "Exec=a=b" gives key Exec and value "a=b"; "Name=" leaves an earlier Name in place.
    if (equals == std::string::npos || equals == 0 || equals + 1 == line.size())
        return;
    m_values[line.substr(0, equals)] = line.substr(equals + 1);
}
