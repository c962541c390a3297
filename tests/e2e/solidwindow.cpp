#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QWidget>

// A full-screen window of the one colour given, the application the
// launcher has to come over in the Wayland tests.
int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    if (argc < 2 || !QColor::isValidColor(QString::fromLocal8Bit(argv[1])))
        return 2;
    QWidget window;
    window.setWindowTitle(QStringLiteral("solid window"));
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, QColor(QString::fromLocal8Bit(argv[1])));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.showFullScreen();
    return application.exec();
}
