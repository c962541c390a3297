#include "catalogue/applicationlist.h"

#include "fuzzsupport.h"

#include <string>

using FuzzSupport::expect;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

// The chooser finds a tapped row by its name, so any name must come back
// from the widget byte for byte.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char *>(data), size);
    const QString text = ApplicationList::ToDisplayText(bytes);
    expect(static_cast<std::size_t>(text.size()) == size);
    expect(ApplicationList::FromDisplayText(text) == bytes);
    return 0;
}
