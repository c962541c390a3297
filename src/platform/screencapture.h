#ifndef SCREENCAPTURE_H
#define SCREENCAPTURE_H

#include <QPixmap>

#include <memory>

// Pictures the whole screen. Under X11, where the server shares memory with
// its clients, the picture lands in one block kept for the program's life:
// memory touched for the first time is what makes a picture of a large
// screen slow, and a shake must open the layer at once. Elsewhere Qt
// pictures the screen, or cannot (a Wayland compositor shows a client only
// its own windows) and gives a null picture.
class ScreenCapture
{
public:
    ScreenCapture();
    ~ScreenCapture();

    ScreenCapture(const ScreenCapture &) = delete;
    ScreenCapture &operator=(const ScreenCapture &) = delete;

    // The whole screen; null where it cannot be pictured. A picture in the
    // kept block is never overwritten while any copy of it lives: the next
    // one then comes from Qt instead.
    QPixmap grab();

private:
    class SharedBlock;
    std::unique_ptr<SharedBlock> m_block;
};

#endif // SCREENCAPTURE_H
