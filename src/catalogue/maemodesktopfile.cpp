#include "catalogue/maemodesktopfile.h"

#include "common/desktopentry/desktopentrygroup.h"
#include "common/desktopentry/execline.h"
#include "common/diagnostics.h"
#include "common/outsidefile.h"

namespace {

const char *const ContactIcon = ":/images/MorvaneIcon80x80.png";

} // namespace

MaemoDesktopFile::MaemoDesktopFile(const std::string &filename, const std::string &phone_number)
{
    TRACE_FUNC;
    const OutsideFile file(filename, DesktopEntryGroup::MaxFileSize);
    *this = file.isRead() ? MaemoDesktopFile(filename, DesktopEntryGroup(file.bytes()))
                          : callEntry(filename, phone_number);
}

// Made for every application at every build of the catalogue, so it traces
// nothing of its own.
MaemoDesktopFile::MaemoDesktopFile(const std::string &filename, const DesktopEntryGroup &keys)
    : m_name(keys.value("Name"))
    , m_exec(ExecLine::withoutFieldCodes(keys.value("Exec")))
    , m_filename(filename)
    , m_icon_filename(keys.value("Icon"))
{
}

MaemoDesktopFile MaemoDesktopFile::callEntry(const std::string &label,
                                             const std::string &phone_number)
{
    MaemoDesktopFile entry;
    entry.m_name = label;
    entry.m_filename = label;
    entry.m_icon_filename = ContactIcon;
    entry.m_number = phone_number;
    return entry;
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
