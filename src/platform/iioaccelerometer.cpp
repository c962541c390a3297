#include "platform/iioaccelerometer.h"

#include "common/outsidefile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

namespace {

constexpr double MilliGPerMetrePerSecondSquared = 1000.0 / 9.80665;
const char Axes[] = "xyz";
// Where drivers of one kernel or another put the matrix.
const char *const MountMatrixFiles[] = { "in_accel_mount_matrix", "mount_matrix",
                                         "in_mount_matrix" };

QString axisFile(const QString &device, char axis, const char *suffix)
{
    return device + QStringLiteral("/in_accel_") + QLatin1Char(axis) + QLatin1String(suffix);
}

std::string encoded(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

std::optional<QByteArray> readText(const std::string &path)
{
    const OutsideFile file(path, IioAccelerometer::MaxValueSize);
    if (!file.isRead())
        return std::nullopt;
    return QByteArray::fromStdString(file.bytes()).trimmed();
}

std::optional<double> toNumber(const QByteArray &text)
{
    bool okay = false;
    const double number = text.trimmed().toDouble(&okay);
    if (!okay || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// Raw values are counts of the converter: whole numbers.
std::optional<double> readCount(const std::string &path)
{
    const std::optional<QByteArray> text = readText(path);
    bool okay = false;
    const qlonglong count = text ? text->toLongLong(&okay) : 0;
    if (!okay)
        return std::nullopt;
    return double(count);
}

std::optional<double> readNumber(const std::string &path)
{
    const std::optional<QByteArray> text = readText(path);
    return text ? toNumber(*text) : std::nullopt;
}

// The kernel names devices iio:device0, iio:device1, ... iio:device10.
std::pair<QString, qulonglong> numberedName(const QString &name)
{
    int digits = name.size();
    while (digits > 0 && name.at(digits - 1).isDigit())
        --digits;
    return { name.left(digits), name.mid(digits).toULongLong() };
}

bool hasAllAxes(const QString &device)
{
    return std::all_of(std::begin(Axes), std::end(Axes) - 1, [&device](char axis) {
        return QFileInfo::exists(axisFile(device, axis, "_raw"));
    });
}

} // namespace

QString IioAccelerometer::findDevice(const QString &devices)
{
    QStringList names = QDir(devices).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end(),
              [](const QString &a, const QString &b) { return numberedName(a) < numberedName(b); });
    for (const QString &name : qAsConst(names)) {
        const QString device = devices + QLatin1Char('/') + name;
        if (hasAllAxes(device))
            return device;
    }
    return QString();
}

// A driver gives either one scale for every axis or one per axis, and keeps
// to it; the matrix is fixed by how the phone was built.
IioAccelerometer::IioAccelerometer(const QString &device) : m_mount_matrix(readMountMatrix(device))
{
    const QString shared = device + QStringLiteral("/in_accel_scale");
    for (int axis = 0; axis < 3; ++axis) {
        m_raw_files[axis] = encoded(axisFile(device, Axes[axis], "_raw"));
        const QString own = axisFile(device, Axes[axis], "_scale");
        m_scale_files[axis] = encoded(QFileInfo::exists(own) ? own : shared);
    }
}

// "x1, x2, x3; y1, y2, y3; z1, z2, z3": each row gives one axis of the
// phone from the chip's three. A device without one is mounted straight.
std::optional<IioAccelerometer::Matrix> IioAccelerometer::readMountMatrix(const QString &device)
{
    const auto *const name = std::find_if(
            std::begin(MountMatrixFiles), std::end(MountMatrixFiles), [&device](const char *file) {
                return QFileInfo::exists(device + QLatin1Char('/') + QLatin1String(file));
            });
    if (name == std::end(MountMatrixFiles))
        return Matrix { Vector { 1, 0, 0 }, Vector { 0, 1, 0 }, Vector { 0, 0, 1 } };
    const std::optional<QByteArray> text =
            readText(encoded(device + QLatin1Char('/') + QLatin1String(*name)));
    const QList<QByteArray> rows = text ? text->split(';') : QList<QByteArray>();
    if (rows.size() != 3)
        return std::nullopt;
    Matrix matrix {};
    for (int row = 0; row < 3; ++row) {
        const QList<QByteArray> cells = rows.at(row).split(',');
        if (cells.size() != 3)
            return std::nullopt;
        for (int column = 0; column < 3; ++column) {
            const std::optional<double> cell = toNumber(cells.at(column));
            if (!cell)
                return std::nullopt;
            matrix[row][column] = *cell;
        }
    }
    return matrix;
}

// In m/s², in the chip's own frame.
std::optional<IioAccelerometer::Vector> IioAccelerometer::readAcceleration() const
{
    Vector acceleration {};
    std::optional<double> scale;
    for (int axis = 0; axis < 3; ++axis) {
        const std::optional<double> count = readCount(m_raw_files[axis]);
        if (!count)
            return std::nullopt;
        // Most drivers share one scale file among the axes: read once a poll.
        if (axis == 0 || m_scale_files[axis] != m_scale_files[axis - 1])
            scale = readNumber(m_scale_files[axis]);
        if (!scale)
            return std::nullopt;
        acceleration[axis] = *count * *scale;
    }
    return acceleration;
}

bool IioAccelerometer::read(int *x, int *y, int *z) const
{
    const std::optional<Vector> acceleration = m_mount_matrix ? readAcceleration() : std::nullopt;
    if (!acceleration)
        return false;
    int reading[3] = {};
    for (int row = 0; row < 3; ++row) {
        double turned = 0;
        for (int column = 0; column < 3; ++column)
            turned += (*m_mount_matrix)[row][column] * (*acceleration)[column];
        const double milliG = std::round(turned * MilliGPerMetrePerSecondSquared);
        // Also false for a product that overflowed to infinity.
        if (!(std::abs(milliG) <= double(INT_MAX)))
            return false;
        reading[row] = int(milliG);
    }
    *x = reading[0];
    *y = reading[1];
    *z = reading[2];
    return true;
}
