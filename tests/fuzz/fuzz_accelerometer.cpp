#include "platform/motionsensor.h"

#include "fuzzsupport.h"

#include <QStringList>

#include <array>
#include <climits>

using FuzzSupport::expect;

namespace {

using Reading = std::array<int, 3>;

const QString SensorFile = QStringLiteral("coord");

// Made once the sensor file's variable is set.
const MotionSensor &sensor()
{
    static const MotionSensor motionSensor;
    return motionSensor;
}

// A reading is taken whole or not at all: a rejected line leaves the outputs
// as they were, an accepted one is exactly its first three fields.
Reading expectParsed(const QString &text, bool *parsed)
{
    Reading reading = { INT_MIN, INT_MIN, INT_MIN };
    *parsed = MotionSensor::parse(text, &reading[0], &reading[1], &reading[2]);
    if (!*parsed) {
        for (const int value : reading)
            expect(value == INT_MIN);
        return reading;
    }
    const QStringList fields = text.split(QLatin1Char(' '));
    expect(fields.size() >= 3);
    for (int i = 0; i < 3; ++i) {
        bool okay = false;
        expect(fields.at(i).toInt(&okay) == reading[i] && okay);
    }
    return reading;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzSupport::start(argc, argv);
    qputenv("ZINTARO_ACCELEROMETER_FILE",
            QFile::encodeName(FuzzSupport::folder() + '/' + SensorFile));
    return 0;
}

// As the sensor file, the input gives the reading it parses to, or none when
// it is longer than any reading.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    bool parsed = false;
    expectParsed(QString::fromUtf8(bytes, static_cast<int>(size)), &parsed);
    const Reading expected =
            expectParsed(QString::fromLatin1(bytes, static_cast<int>(size)), &parsed);

    FuzzSupport::writeInput(SensorFile, data, size);
    Reading polled = {};
    const bool read = sensor().read(&polled[0], &polled[1], &polled[2]);
    expect(read == (parsed && size <= MotionSensor::MaxReadingSize));
    if (read)
        expect(polled == expected);
    return 0;
}
