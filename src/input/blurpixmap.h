/*
 * Softens and whitens a copy of a pixmap, leaving the original untouched.
 */
#ifndef BLURPIXMAP_H
#define BLURPIXMAP_H

#include <QPixmap>

QPixmap BlurPixmap(const QPixmap &pixmap);

#endif // BLURPIXMAP_H
