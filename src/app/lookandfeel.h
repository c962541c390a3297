#ifndef LOOKANDFEEL_H
#define LOOKANDFEEL_H

#include <QString>

class QApplication;

// The family the style sheet's "Verdana, sans-serif" stands for on this
// machine: Verdana where it is installed, else the sans-serif face.
QString sansSerifFamily();

// Installs the application style sheet with the widget style, palette and
// font family that keep it readable under Qt 5.
void installLookAndFeel(QApplication &application);

#endif // LOOKANDFEEL_H
