#include "input/blurpixmap.h"

#include "common/diagnostics.h"

#include <QImage>

namespace {

// Every colour channel averages the pixel, its row neighbours and plain
// white, which lightens the picture behind the layer. The left neighbour has
// already been smoothed, so the smoothing trails to the right.
QRgb smoothedPixel(const QRgb *row, int x, int width)
{
    const auto channel = [row, x, width](int (*part)(QRgb)) {
        unsigned sum = 255u + unsigned(part(row[x]));
        unsigned count = 2;
        if (x > 0) {
            sum += unsigned(part(row[x - 1]));
            ++count;
        }
        if (x < width - 1) {
            sum += unsigned(part(row[x + 1]));
            ++count;
        }
        return int(sum / count);
    };
    return qRgba(channel(qRed), channel(qGreen), channel(qBlue), qAlpha(row[x]));
}

} // namespace

QPixmap BlurPixmap(const QPixmap &pixmap)
{
    if (pixmap.width() == 0) {
        TRACE("No pixmap given to blur");
        return pixmap;
    }
    const int width = pixmap.width();
    const int height = pixmap.height();
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT(image.bytesPerLine() / width == 4 && "Assume there are 4 bytes per pixel");

    for (int y = 0; y < height; ++y) {
        auto row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = smoothedPixel(row, x, width);
    }
    return QPixmap::fromImage(image);
}
