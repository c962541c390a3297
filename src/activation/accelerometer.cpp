#include "accelerometer.h"

#include "common/outsidefile.h"

namespace {

QString deviceFileName()
{
    // Lets a device with its sensor elsewhere, or a test, feed the readings.
    const QString overridden = qEnvironmentVariable("ZINTARO_ACCELEROMETER_FILE");
    return overridden.isEmpty() ? QStringLiteral("/sys/class/i2c-adapter/i2c-3/3-001d/coord")
                                : overridden;
}

} // namespace

Accelerometer::Accelerometer(QObject *parent) : QObject(parent), m_file_name(deviceFileName())
{
    connect(&m_timer, &QTimer::timeout, this, &Accelerometer::check);
    m_timer.start(POLL_INTERVAL_MS);
}

bool Accelerometer::parse(const QString &text, int *x, int *y, int *z)
{
    const QStringList parts = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (parts.size() < 3)
        return false;
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool okay = false;
        values[i] = parts.at(i).toInt(&okay, 10);
        if (!okay)
            return false;
    }
    *x = values[0];
    *y = values[1];
    *z = values[2];
    return true;
}

// A reading that does not parse (the driver caught mid-write, say) is
// skipped; the next tick tries again. Whatever stands at the path, a tick
// reads no more than one reading's worth and never waits.
void Accelerometer::check()
{
    const OutsideFile file(m_file_name, MaxReadingSize);
    if (!file.isRead())
        return;
    const std::string &bytes = file.bytes();
    int x = 0;
    int y = 0;
    int z = 0;
    if (parse(QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size())), &x, &y, &z))
        emit forces_measured(x, y, z);
}
