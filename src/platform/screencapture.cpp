#include "platform/screencapture.h"

#include "common/diagnostics.h"

#include <QGuiApplication>
#include <QImage>
#include <QScreen>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

namespace {

template<typename Reply>
using ReplyPointer = std::unique_ptr<Reply, decltype(&std::free)>;

template<typename Reply>
ReplyPointer<Reply> owned(Reply *reply)
{
    return ReplyPointer<Reply>(reply, &std::free);
}

QPixmap grabWithQt()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0) : QPixmap();
}

// The block holds the screen as QImage::Format_RGB32 lays it out: 32 bits
// a pixel, red, green and blue in the low three bytes, as a 24-bit true
// colour screen gives its pixels on every machine Qt runs this on.
bool isRgb32(const xcb_setup_t *setup, const xcb_screen_t *screen)
{
    if (screen->root_depth != 24)
        return false;
    bool wholeWords = false;
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem;
         xcb_format_next(&format)) {
        if (format.data->depth == 24)
            wholeWords = format.data->bits_per_pixel == 32;
    }
    if (!wholeWords || setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST)
        return false;
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem;
         xcb_depth_next(&depth)) {
        for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem;
             xcb_visualtype_next(&visual)) {
            if (visual.data->visual_id == screen->root_visual)
                return visual.data->red_mask == 0xff0000 && visual.data->green_mask == 0xff00
                        && visual.data->blue_mask == 0xff;
        }
    }
    return false;
}

} // namespace

// A connection of its own to the X server and one shared segment, made
// anew only when the screen changes size. The segment is marked for removal
// as soon as the server holds it, so that it goes with the program however
// the program ends.
class ScreenCapture::SharedBlock
{
public:
    static std::unique_ptr<SharedBlock> open();
    ~SharedBlock();

    QPixmap grab();

private:
    SharedBlock(xcb_connection_t *connection, xcb_window_t root);
    bool fit(QSize size);
    void release();
    static void pictureGone(void *lease);

    xcb_connection_t *m_connection;
    xcb_window_t m_root;
    xcb_shm_seg_t m_segment = 0;
    uchar *m_pixels = nullptr;
    QSize m_size;
    // Shared with the picture handed out, which may outlive the block.
    std::shared_ptr<bool> m_picture_lives = std::make_shared<bool>(false);
};

std::unique_ptr<ScreenCapture::SharedBlock> ScreenCapture::SharedBlock::open()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    auto screen = xcb_setup_roots_iterator(setup);
    for (; screen.rem && screenNumber > 0; --screenNumber)
        xcb_screen_next(&screen);
    const auto version = owned(
            xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), nullptr));
    if (!screen.rem || !version || !isRgb32(setup, screen.data)) {
        TRACE("The X server shares no memory for pictures of its screen; Qt takes them");
        xcb_disconnect(connection);
        return nullptr;
    }
    return std::unique_ptr<SharedBlock>(new SharedBlock(connection, screen.data->root));
}

ScreenCapture::SharedBlock::SharedBlock(xcb_connection_t *connection, xcb_window_t root)
    : m_connection(connection), m_root(root)
{
}

// A picture still alive keeps its pixels: the program is ending, and the
// mapping goes with it.
ScreenCapture::SharedBlock::~SharedBlock()
{
    if (!*m_picture_lives)
        release();
    xcb_disconnect(m_connection);
}

void ScreenCapture::SharedBlock::release()
{
    if (!m_pixels)
        return;
    xcb_shm_detach(m_connection, m_segment);
    xcb_flush(m_connection);
    shmdt(m_pixels);
    m_pixels = nullptr;
    m_size = QSize();
}

bool ScreenCapture::SharedBlock::fit(QSize size)
{
    if (m_pixels && m_size == size)
        return true;
    release();
    const int id =
            shmget(IPC_PRIVATE, size_t(size.width()) * size_t(size.height()) * 4, IPC_CREAT | 0600);
    if (id == -1)
        return false;
    void *pixels = shmat(id, nullptr, 0);
    const xcb_shm_seg_t segment = xcb_generate_id(m_connection);
    const bool attached = pixels != reinterpret_cast<void *>(-1)
            && !owned(xcb_request_check(m_connection,
                                        xcb_shm_attach_checked(m_connection, segment, id, false)));
    shmctl(id, IPC_RMID, nullptr);
    if (!attached) {
        if (pixels != reinterpret_cast<void *>(-1))
            shmdt(pixels);
        return false;
    }
    m_segment = segment;
    m_pixels = static_cast<uchar *>(pixels);
    m_size = size;
    return true;
}

// Qt keeps the picture where it is: a QPixmap of a screen-format image
// shares the image's pixels.
QPixmap ScreenCapture::SharedBlock::grab()
{
    if (*m_picture_lives)
        return grabWithQt();
    const auto geometry = owned(
            xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, m_root), nullptr));
    if (!geometry || !fit(QSize(geometry->width, geometry->height)))
        return grabWithQt();
    const auto image = owned(xcb_shm_get_image_reply(
            m_connection,
            xcb_shm_get_image(m_connection, m_root, 0, 0, geometry->width, geometry->height, ~0u,
                              XCB_IMAGE_FORMAT_Z_PIXMAP, m_segment, 0),
            nullptr));
    if (!image)
        return grabWithQt();
    *m_picture_lives = true;
    return QPixmap::fromImage(QImage(m_pixels, m_size.width(), m_size.height(), m_size.width() * 4,
                                     QImage::Format_RGB32, &pictureGone,
                                     new std::shared_ptr<bool>(m_picture_lives)));
}

void ScreenCapture::SharedBlock::pictureGone(void *lease)
{
    const auto lives = static_cast<std::shared_ptr<bool> *>(lease);
    **lives = false;
    delete lives;
}

ScreenCapture::ScreenCapture() : m_block(SharedBlock::open()) { }

ScreenCapture::~ScreenCapture() = default;

QPixmap ScreenCapture::grab()
{
    return m_block ? m_block->grab() : grabWithQt();
}
