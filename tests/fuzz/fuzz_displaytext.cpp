#include "common/desktopentry/displaytext.h"

#include "fuzzsupport.h"

#include <string>

using FuzzSupport::expect;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

// UTF-8 bytes come back from the widget byte for byte; other bytes show one
// character each. Text becomes bytes that show as that same text, and a
// leading letter A to Z stays that one byte, which the chooser filters on.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const QString text = DisplayText::fromBytes(bytes);
    const std::string back = DisplayText::toBytes(text);
    if (back != bytes)
        expect(text == QString::fromLatin1(bytes.data(), static_cast<int>(size)));
    expect(DisplayText::fromBytes(back) == text);
    if (size > 0 && bytes.front() >= 'A' && bytes.front() <= 'Z') {
        expect(!text.isEmpty() && text.front() == QLatin1Char(bytes.front()));
        expect(back.front() == bytes.front());
    }
    return 0;
}
