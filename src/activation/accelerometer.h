#ifndef ACCELEROMETER_H
#define ACCELEROMETER_H

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstddef>

// Polls the accelerometer's sysfs file and passes each reading on unchanged.
class Accelerometer : public QObject
{
    Q_OBJECT

public:
    static constexpr int POLL_INTERVAL_MS = 40;
    // Three integers of up to eleven characters, two spaces and a line end
    // fit with room to spare; a longer file holds no reading.
    static constexpr std::size_t MaxReadingSize = 64;

    explicit Accelerometer(QObject *parent = nullptr);

    // One line of the device file: "x y z", single spaces, any further parts
    // ignored. False, with the outputs untouched, for anything else.
    static bool parse(const QString &text, int *x, int *y, int *z);

signals:
    void forces_measured(int x, int y, int z);

private slots:
    void check();

private:
    const QString m_file_name;
    QTimer m_timer;
};

#endif // ACCELEROMETER_H
