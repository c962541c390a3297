/*
 * Supplies one Qt style sheet that gives three dialogs the same background image, makes the common
 * widgets transparent so that it shows through, and sets a font size for every widget.
 */
#include "app/applicationstylesheet.h"

#include <QStringList>

QString application_style_sheet()
{
    static const QStringList pieces = {
        QStringLiteral("QtOcrInputDialog {"),
        QStringLiteral("}"),
        QStringLiteral("QtOcrOptionsDialog {"),
        QStringLiteral("background-image: url(:/images/background_image.png);"),
        QStringLiteral("}"),
        QStringLiteral("QtSelectApplicationDialog {"),
        QStringLiteral("background-image: url(:/images/background_image.png);"),
        QStringLiteral("}"),
        QStringLiteral("QtWriteDialog {"),
        QStringLiteral("background-image: url(:/images/background_image.png);"),
        QStringLiteral("}"),
        QStringLiteral("QFrame, QCheckBox, QPushButton, QLabel, QListWidget {"),
        QStringLiteral("background-color: transparent;"),
        QStringLiteral("}"),
        QStringLiteral("* {"),
        QStringLiteral("  font: Verdana, sans-serif;"),
        QStringLiteral("  font-size:32px;"),
        QStringLiteral("}"),
    };
    // Nothing is put between the pieces, so each must bring its own braces and semicolons.
    return pieces.join(QString());
}
