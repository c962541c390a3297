#ifndef SHAKEDETECTOR_H
#define SHAKEDETECTOR_H

#include "activation/accelerometer.h"

#include <QObject>

class SystemDeviceInfo;

// Reports a hard swing of the phone from one side to the other between two
// consecutive samples, on the x or the y axis.
class ShakeDetector : public QObject
{
    Q_OBJECT

public:
    static constexpr int SHAKE_THRESHOLD = 1300;

    explicit ShakeDetector(QObject *parent = nullptr);

    bool isDeviceLocked() const;

signals:
    void shake_detected();

private slots:
    void track_forces(int x, int y, int z);

private:
    Accelerometer m_accelerometer;
    // Inside the dead band, so that the first sample can never count.
    int m_last_x = 0;
    int m_last_y = 0;
    SystemDeviceInfo *m_device_info = nullptr;
};

#endif // SHAKEDETECTOR_H
