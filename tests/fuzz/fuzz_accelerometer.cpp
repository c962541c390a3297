#include "activation/accelerometer.h"

#include "fuzzsupport.h"

#include <QStringList>

#include <climits>

using FuzzSupport::expect;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    return 0;
}

// A reading is taken whole or not at all: a rejected line leaves the outputs
// as they were, an accepted one is exactly its first three fields.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FuzzSupport::beginInput();
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<int>(size));
    int reading[3] = {INT_MIN, INT_MIN, INT_MIN};
    if (!Accelerometer::parse(text, &reading[0], &reading[1], &reading[2])) {
        for (const int value : reading)
            expect(value == INT_MIN);
        return 0;
    }
    const QStringList fields = text.split(QLatin1Char(' '));
    expect(fields.size() >= 3);
    for (int i = 0; i < 3; ++i) {
        bool okay = false;
        expect(fields.at(i).toInt(&okay) == reading[i] && okay);
    }
    return 0;
}
