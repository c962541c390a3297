#ifndef CONTRASTRATIO_H
#define CONTRASTRATIO_H

#include <QColor>
#include <QtGlobal>

#include <cmath>

// Relative luminance and contrast ratio as the accessibility guidelines
// (WCAG 2) define them.
namespace ContrastRatio {

inline double luminance(QRgb pixel)
{
    const auto linear = [](int channel) {
        const double c = channel / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(pixel)) + 0.7152 * linear(qGreen(pixel))
            + 0.0722 * linear(qBlue(pixel));
}

inline double between(QRgb one, QRgb other)
{
    const double a = luminance(one) + 0.05;
    const double b = luminance(other) + 0.05;
    return qMax(a, b) / qMin(a, b);
}

} // namespace ContrastRatio

#endif // CONTRASTRATIO_H
