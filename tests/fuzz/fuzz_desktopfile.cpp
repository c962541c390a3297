#include "catalogue/maemodesktopfile.h"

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

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string path = QFile::encodeName(FuzzSupport::writeInput("entry.desktop", data, size))
                                     .toStdString();
    const MaemoDesktopFile entry(path, std::string());

    const std::string input(reinterpret_cast<const char *>(data), size);
    expect(entry.m_filename == path);
    expectValueOfInput(entry.m_name, "Name=", input);
    expectValueOfInput(entry.m_exec, "Exec=", input);
    expectValueOfInput(entry.m_icon_filename, "Icon=", input);
    return 0;
}
