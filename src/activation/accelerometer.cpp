#include "activation/accelerometer.h"

#include "platform/motionsensor.h"

Accelerometer::Accelerometer(const MotionSensor &sensor, QObject *parent)
    : QObject(parent), m_sensor(sensor)
{
    connect(&m_timer, &QTimer::timeout, this, &Accelerometer::check);
    m_timer.start(POLL_INTERVAL_MS);
}

// A poll without a reading is skipped; the next tick tries again.
void Accelerometer::check()
{
    int x = 0;
    int y = 0;
    int z = 0;
    if (m_sensor.read(&x, &y, &z))
        emit forces_measured(x, y, z);
}
