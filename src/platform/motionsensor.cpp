/*
 * Supplies accelerometer readings from a source fixed at construction: an industrial I/O device if
 * iioSource() found one, otherwise a text file. Each read() goes to that source. The file is
 * opened anew for every reading, and its text passes through parse().
 */
#include "platform/motionsensor.h"

#include "common/outsidefile.h"
#include "platform/iioaccelerometer.h"

#include <QFileInfo>
#include <QStringList>

namespace {

const QString PhoneFile = QStringLiteral("/sys/class/i2c-adapter/i2c-3/3-001d/coord");

QString deviceFileName()
{
    // Lets a device with its sensor elsewhere, or a test, feed the readings.
    const QString overridden = qEnvironmentVariable("ZINTARO_ACCELEROMETER_FILE");
    return overridden.isEmpty() ? PhoneFile : overridden;
}

// The phone's own file, or the one the user named, comes first; without
// either, the kernel's industrial I/O accelerometer, where there is one.
std::unique_ptr<IioAccelerometer> iioSource()
{
    // A non-empty variable rules out the kernel's device even if the file it names does not exist;
    // read() then fails rather than falling back.
    if (!qEnvironmentVariableIsEmpty("ZINTARO_ACCELEROMETER_FILE") || QFileInfo::exists(PhoneFile))
        return nullptr;
    const QString devices = qEnvironmentVariable("ZINTARO_IIO_DIR");
    const QString device = IioAccelerometer::findDevice(
            devices.isEmpty() ? QStringLiteral("/sys/bus/iio/devices") : devices);
    return device.isEmpty() ? nullptr : std::make_unique<IioAccelerometer>(device);
}

} // namespace

MotionSensor::MotionSensor() : m_file_name(deviceFileName()), m_iio(iioSource()) { }

MotionSensor::~MotionSensor() = default;

bool MotionSensor::parse(const QString &text, int *x, int *y, int *z)
{
    // Empty parts are kept so that a double space is rejected: "1  2 3" gives "1", "", "2", "3",
    // and the empty part is no number.
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        return false;
    // Collected here first, so that a bad third number leaves the caller's outputs untouched.
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool okay = false;
        // toInt() ignores surrounding white space, so the line end in "3\n" does no harm.
        values[i] = parts.at(i).toInt(&okay, 10);
        if (!okay)
            return false;
    }
    *x = values[0];
    *y = values[1];
    *z = values[2];
    return true;
}

bool MotionSensor::read(int *x, int *y, int *z) const
{
    return m_iio ? m_iio->read(x, y, z) : readFile(x, y, z);
}

bool MotionSensor::readFile(int *x, int *y, int *z) const
{
    const OutsideFile file(m_file_name, MaxReadingSize);
    const std::string &bytes = file.bytes();
    return file.isRead()
            && parse(QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size())), x, y, z);
}
