#ifndef ACCELEROMETER_H
#define ACCELEROMETER_H

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <memory>

class IioAccelerometer;

// Polls the accelerometer's sysfs file and passes each reading on unchanged;
// where the phone's file is missing, polls the kernel's industrial I/O
// accelerometer instead, in the same unit.
class Accelerometer : public QObject
{
    Q_OBJECT

public:
    static constexpr int POLL_INTERVAL_MS = 40;
    // Three integers of up to eleven characters, two spaces and a line end
    // fit with room to spare; a longer file holds no reading.
    static constexpr std::size_t MaxReadingSize = 64;

    explicit Accelerometer(QObject *parent = nullptr);
    ~Accelerometer() override;

    // One line of the device file: "x y z", single spaces, any further parts
    // ignored. False, with the outputs untouched, for anything else.
    static bool parse(const QString &text, int *x, int *y, int *z);

signals:
    void forces_measured(int x, int y, int z);

private slots:
    void check();

private:
    bool readFile(int *x, int *y, int *z) const;

    const QString m_file_name;
    const std::unique_ptr<IioAccelerometer> m_iio;
    QTimer m_timer;
};

#endif // ACCELEROMETER_H
