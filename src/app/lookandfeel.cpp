#include "app/lookandfeel.h"

#include "app/applicationstylesheet.h"

#include <QApplication>
#include <QFontInfo>
#include <QPalette>
#include <QStyleFactory>

namespace {

// Light text on dark surfaces: the background picture is dark, and the style
// sheet makes buttons, labels and lists transparent over it.
QPalette dark_palette()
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

} // namespace

QString sans_serif_family()
{
    QFont probe(QStringLiteral("Verdana"));
    probe.setStyleHint(QFont::SansSerif);
    return QFontInfo(probe).family();
}

// Qt 5 reads "font: Verdana, sans-serif" as an empty family, which matches
// whatever face the font database lists first, often a serif one; the
// trailing rule names the intended face and keeps the 32 px size.
void install_look_and_feel(QApplication &application)
{
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    application.setPalette(dark_palette());
    application.setStyleSheet(application_style_sheet()
                              + QStringLiteral("* {font-family: \"%1\";}").arg(sans_serif_family()));
}
