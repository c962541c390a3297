#include "catalogue/maemodesktopfile.h"
#include "common/desktopentry/desktopentrygroup.h"

#include "fuzzsupport.h"

#include <string>

using FuzzSupport::expect;

namespace {

// Every value is the rest of one line after its key.
void expectValueOfInput(const std::string &value, const std::string &key, const std::string &input)
{
    if (value.empty())
        return;
    expect(value.find('\n') == std::string::npos);
    expect(input.find(key + value) != std::string::npos);
}

void expectSameEntry(const MaemoDesktopFile &read, const MaemoDesktopFile &made)
{
    expect(read.m_name == made.m_name);
    expect(read.m_exec == made.m_exec);
    expect(read.m_filename == made.m_filename);
    expect(read.m_icon_filename == made.m_icon_filename);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

// The entry read from the file is the one made from its bytes; its command
// is at most as long as the line it came from, with no field code left but
// those "%%" made.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path =
            QFile::encodeName(FuzzSupport::writeInput("entry.desktop", data, size)).toStdString();
    const MaemoDesktopFile entry(path, std::string());
    const std::string input(reinterpret_cast<const char *>(data), size);
    if (size > DesktopEntryGroup::MaxFileSize) {
        expect(entry.m_name == path);
        return 0;
    }
    const DesktopEntryGroup keys(input);
    keys.reasonToLeaveOut();
    expectSameEntry(entry, MaemoDesktopFile(path, keys));
    expect(entry.m_filename == path);
    expectValueOfInput(entry.m_name, "Name=", input);
    expectValueOfInput(entry.m_icon_filename, "Icon=", input);
    expect(entry.m_exec.size() <= keys.value("Exec").size());
    expect(entry.m_exec.find('\n') == std::string::npos);
    return 0;
}
