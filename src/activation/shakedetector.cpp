#include "activation/shakedetector.h"

#include "platform/systemdeviceinfo.h"

namespace {

bool swungAcross(int last, int now)
{
    const int limit = ShakeDetector::SHAKE_THRESHOLD;
    return (now > limit && last < -limit) || (now < -limit && last > limit);
}

} // namespace

ShakeDetector::ShakeDetector(const SystemDeviceInfo &lock_state, const MotionSensor &sensor,
                             QObject *parent)
    : QObject(parent), m_lock_state(lock_state), m_accelerometer(sensor)
{
    connect(&m_accelerometer, &Accelerometer::forces_measured, this, &ShakeDetector::track_forces);
}

// Samples that arrive while the phone is locked leave the history alone: the
// next accepted sample is compared with the last one accepted before. An
// open input layer silences nothing: it may be out of view, and a shake
// brings it back.
void ShakeDetector::track_forces(int x, int y, int z)
{
    Q_UNUSED(z)
    if (m_lock_state.isDeviceLocked())
        return;
    if (swungAcross(m_last_x, x) || swungAcross(m_last_y, y))
        emit shake_detected();
    m_last_x = x;
    m_last_y = y;
}
