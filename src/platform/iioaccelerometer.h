#ifndef IIOACCELEROMETER_H
#define IIOACCELEROMETER_H

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// The accelerometer of today's phones, as the kernel's industrial I/O
// interface shows it: a folder per device with a raw value per axis, the
// scale that turns it into m/s², and how the chip sits in the phone.
// Readings come out in the phone's frame and in the unit of the phone's own
// sensor file, thousandths of g, so that one threshold means one swing.
class IioAccelerometer
{
public:
    // Every file read here holds a number or one line of them.
    static constexpr std::size_t MaxValueSize = 128;

    // The folder of the first device under devices that has all three
    // axes, in the kernel's numbering; empty when there is none.
    static QString findDevice(const QString &devices);

    explicit IioAccelerometer(const QString &device);

    // False, with the outputs untouched, when a file is missing or garbled.
    bool read(int *x, int *y, int *z) const;

private:
    using Vector = std::array<double, 3>;
    using Matrix = std::array<Vector, 3>;

    static std::optional<Matrix> readMountMatrix(const QString &device);
    std::optional<Vector> readAcceleration() const;

    std::array<std::string, 3> m_raw_files;
    std::array<std::string, 3> m_scale_files;
    // Empty when the device's matrix is garbled: its readings cannot be
    // turned into the phone's frame.
    std::optional<Matrix> m_mount_matrix;
};

#endif // IIOACCELEROMETER_H
