#ifndef RASTERONLY_H
#define RASTERONLY_H

#include <QObject>

class QCoreApplication;

// Keeps any OpenGL stack out of the program, which paints with Qt's raster
// engine only. Left to itself, Qt 5 maps one in with the first window it
// shows (GLX or EGL, Mesa's software rasterizer, LLVM and the GPU drivers'
// libraries): some 50 MB that stay for the whole session, and a slow first
// opening of the layer. A GL integration the user names in the environment
// is left to Qt.
class RasterOnly : public QObject
{
    Q_OBJECT

public:
    // Before the application object exists, which reads the attribute.
    RasterOnly();

    // The hint put into the environment for Qt goes again once the first
    // window is up, so that the programs the launcher starts never see it.
    void watch(QCoreApplication &application);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_added_hint = false;
};

#endif // RASTERONLY_H
