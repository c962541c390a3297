#ifndef SHAKEDETECTOR_H
#define SHAKEDETECTOR_H

#include "activation/accelerometer.h"

#include <QObject>

class MotionSensor;
class SystemDeviceInfo;

// Reports a hard swing of the phone from one side to the other between two
// consecutive samples, on the x or the y axis, unless the session is locked.
class ShakeDetector : public QObject
{
    Q_OBJECT

public:
    static constexpr int SHAKE_THRESHOLD = 1300;

    ShakeDetector(const SystemDeviceInfo &lock_state, const MotionSensor &sensor,
                  QObject *parent = nullptr);

signals:
    void shake_detected();

private slots:
    void track_forces(int x, int y, int z);

private:
    const SystemDeviceInfo &m_lock_state;
    Accelerometer m_accelerometer;
    // Inside the dead band, so that the first sample can never count.
    int m_last_x = 0;
    int m_last_y = 0;
};

#endif // SHAKEDETECTOR_H
