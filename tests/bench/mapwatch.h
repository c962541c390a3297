#ifndef MAPWATCH_H
#define MAPWATCH_H

#include <QHash>
#include <QSocketNotifier>
#include <QString>
#include <QVector>

#include <memory>

struct xcb_connection_t;

// An X connection of the measurer's own on the display DISPLAY names: it
// notes the moment each window of the screen is mapped and unmapped, as the
// server tells its clients, and closes a window as a window manager would.
// A window manager maps a program's window inside a frame of its own: the
// window shows once that frame is mapped.
class MapWatch
{
public:
    MapWatch();
    ~MapWatch();

    MapWatch(const MapWatch &) = delete;
    MapWatch &operator=(const MapWatch &) = delete;

    bool isConnected() const { return m_connection != nullptr; }

    // The first window with this title shown at or after `since`
    // (BenchTools::now()): the window, the window of the screen that shows
    // it (itself, or its frame) and when; 0 and -1 if none came within the
    // timeout.
    struct Mapped
    {
        quint32 window = 0;
        quint32 shown = 0;
        qint64 at = -1;
    };
    Mapped waitForMap(const QString &title, qint64 since, int timeoutMs);
    bool waitForUnmap(quint32 window, int timeoutMs);
    // How many windows were mapped so far.
    int mapCount() const { return m_map_count; }
    // As a window manager's close button asks: WM_DELETE_WINDOW.
    void close(quint32 window);

private:
    struct Seen
    {
        quint32 window;
        qint64 at;
    };

    void readEvents();
    QString title(quint32 window);
    // The window of that title in the tree of `top`, or 0.
    quint32 find(quint32 top, const QString &wanted, int depth);
    quint32 atom(const char *name);

    xcb_connection_t *m_connection = nullptr;
    quint32 m_root = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QVector<Seen> m_mapped;
    QHash<quint32, qint64> m_unmapped;
    QHash<quint32, QString> m_titles;
    int m_map_count = 0;
};

#endif // MAPWATCH_H
