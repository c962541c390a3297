#include "catalogue/applicationlist.h"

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
    const QString text = ApplicationList::toDisplayText(bytes);
    const std::string back = ApplicationList::fromDisplayText(text);
    if (back != bytes)
        expect(text == QString::fromLatin1(bytes.data(), static_cast<int>(size)));
    expect(ApplicationList::toDisplayText(back) == text);
    if (size > 0 && bytes.front() >= 'A' && bytes.front() <= 'Z') {
        expect(!text.isEmpty() && text.front() == QLatin1Char(bytes.front()));
        expect(back.front() == bytes.front());
    }
    return 0;
}
