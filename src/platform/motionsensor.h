#ifndef MOTIONSENSOR_H
#define MOTIONSENSOR_H

#include <QString>

#include <cstddef>
#include <memory>

class IioAccelerometer;

// The accelerometer the system has, chosen once, when made: the phone's own
// sysfs file of readings, or the file ZINTARO_ACCELEROMETER_FILE names;
// where neither is there, the first accelerometer of the kernel's
// industrial I/O interface, read in the phone's unit. Without either it
// gives no readings.
class MotionSensor
{
public:
    // Three integers of up to eleven characters, two spaces and a line end
    // fit with room to spare; a longer file holds no reading.
    static constexpr std::size_t MaxReadingSize = 64;

    MotionSensor();
    ~MotionSensor();

    MotionSensor(const MotionSensor &) = delete;
    MotionSensor &operator=(const MotionSensor &) = delete;

    // One line of the phone's file: "x y z", single spaces, any further parts
    // ignored. False, with the outputs untouched, for anything else.
    static bool parse(const QString &text, int *x, int *y, int *z);

    // The reading of this moment; false, with the outputs untouched, when
    // there is none (a file missing or garbled, the driver caught mid-write).
    // Whatever stands at the path, it reads no more than one reading's worth
    // and never waits.
    bool read(int *x, int *y, int *z) const;

private:
    bool readFile(int *x, int *y, int *z) const;

    const QString m_file_name;
    const std::unique_ptr<IioAccelerometer> m_iio;
};

#endif // MOTIONSENSOR_H
