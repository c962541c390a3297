#ifndef ACCELEROMETER_H
#define ACCELEROMETER_H

#include <QObject>
#include <QTimer>

class MotionSensor;

// Polls the system's accelerometer and passes each reading on unchanged.
class Accelerometer : public QObject
{
    Q_OBJECT

public:
    static constexpr int POLL_INTERVAL_MS = 40;

    explicit Accelerometer(const MotionSensor &sensor, QObject *parent = nullptr);

signals:
    void forces_measured(int x, int y, int z);

private slots:
    void check();

private:
    const MotionSensor &m_sensor;
    QTimer m_timer;
};

#endif // ACCELEROMETER_H
