/*
 * Converts between raw bytes and text, choosing the decoding by a round trip.
 */
#include "common/desktopentry/displaytext.h"

#include <QByteArray>

QString DisplayText::fromBytes(const std::string &bytes)
{
    const int size = static_cast<int>(bytes.size());
    const QString text = QString::fromUtf8(bytes.data(), size);
    // A lone E9 decodes to U+FFFD, re-encodes as EF BF BD and differs.
    if (text.toUtf8() == QByteArray::fromRawData(bytes.data(), size))
        return text;
    return QString::fromLatin1(bytes.data(), size);
}

std::string DisplayText::toBytes(const QString &text)
{
    return text.toUtf8().toStdString();
}
