#include "app/lookandfeel.h"

#include "app/applicationstylesheet.h"

#include <QApplication>
#include <QFontInfo>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

// Light text on dark surfaces: the background picture is dark, and the style
// sheet makes buttons, labels and lists transparent over it.
QPalette darkPalette()
{
    QPalette palette;
    const QColor surface(0x1b, 0x1f, 0x23);
    const QColor text(Qt::white);
    palette.setColor(QPalette::Window, surface);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, surface.darker(130));
    palette.setColor(QPalette::AlternateBase, surface);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, surface.lighter(150));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::ToolTipBase, surface);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Highlight, QColor(0x00, 0x96, 0x96));
    palette.setColor(QPalette::HighlightedText, text);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Qt::gray);
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, Qt::gray);
    palette.setColor(QPalette::Disabled, QPalette::Text, Qt::gray);
    return palette;
}

// Qt 5's styles paint a push button with a transparent or translucent
// background as a solid black or white box, so buttons get an outline of
// their own instead. The input layer lies over whatever the screen shows,
// white or black or a photograph: its captions sit on dark plates that
// keep white text readable over any of them and let the screen show
// around them. Qt 5 also reads "font: Verdana, sans-serif" as an empty
// family, which matches whatever face the font database lists first, often a
// serif one; the last rule names the intended face and keeps the 32 px size.
QString readabilityRules()
{
    return QStringLiteral(
                   "QPushButton {border: 2px solid rgba(255, 255, 255, 140); border-radius: 6px;"
                   " padding: 4px 16px;}"
                   "QPushButton:pressed {background-color: rgba(255, 255, 255, 90);}"
                   "QPushButton:disabled {border-color: rgba(255, 255, 255, 50);}"
                   "QtOcrInputDialog QLabel, QtOcrInputDialog QPushButton"
                   " {background-color: rgba(0, 0, 0, 190); color: white;}"
                   "QtOcrInputDialog QLabel {border-radius: 6px; padding: 2px 8px;}"
                   "QtOcrInputDialog QPushButton:pressed {background-color: rgba(0, 0, 0, 240);}"
                   "* {font-family: \"%1\";}")
            .arg(sansSerifFamily());
}

} // namespace

QString sansSerifFamily()
{
    QFont probe(QStringLiteral("Verdana"));
    probe.setStyleHint(QFont::SansSerif);
    return QFontInfo(probe).family();
}

void installLookAndFeel(QApplication &application)
{
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(darkPalette());
    // The recognizer reads the canvas as it renders itself: grey strokes on
    // its light window colour, not on the dark one.
    application.setPalette(application.style()->standardPalette(), "QtSketchWidget");
    application.setStyleSheet(application_style_sheet() + readabilityRules());
}
