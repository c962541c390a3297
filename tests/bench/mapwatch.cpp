/*
 * Selects structure events on the root window and turns them into timestamped maps and unmaps,
 * which the waits then search. readEvents runs from the socket notifier and inside each wait, so
 * events are also taken in between waits while the event loop turns. Titles are looked up only by
 * waitForMap, walking down from each mapped window. The waits and close use the connection
 * unchecked, so isConnected() has to hold first.
 */
#include "mapwatch.h"

#include "benchtools.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

MapWatch::MapWatch()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        // xcb_connect returns an object even on failure, and that has to be released too;
        // m_connection stays null.
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Waiting for the server's answer puts the selection in force before the constructor returns,
    // so a program started afterwards cannot map a window unnoticed.
    xcb_request_check(
            m_connection,
            xcb_change_window_attributes_checked(m_connection, m_root, XCB_CW_EVENT_MASK, &mask));
    m_notifier = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(m_connection),
                                                   QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readEvents(); });
}

MapWatch::~MapWatch()
{
    // The notifier goes first, since disconnecting closes the descriptor it watches.
    m_notifier.reset();
    if (m_connection)
        xcb_disconnect(m_connection);
}

// Each event is stamped when it is read, the moment the measurer could
// know of it.
void MapWatch::readEvents()
{
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        const qint64 at = BenchTools::now();
        // The top bit only marks events that a client sent with SendEvent.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            m_mapped.append({ map->window, at });
            ++m_map_count;
        } else if (type == XCB_UNMAP_NOTIFY) {
            m_unmapped.insert(reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window, at);
        } else if (type == XCB_DESTROY_NOTIFY) {
            const quint32 window = reinterpret_cast<xcb_destroy_notify_event_t *>(event)->window;
            m_unmapped.insert(window, at);
            // The server may reuse the id for a new window, which must not inherit this title.
            m_titles.remove(window);
        }
        std::free(event);
    }
}

MapWatch::Mapped MapWatch::waitForMap(const QString &title, qint64 since, int timeoutMs)
{
    Mapped found;
    BenchTools::waitFor(
            [&] {
                // Waiting for replies in find can move events from the socket into xcb's own
                // queue, where the notifier does not see them.
                readEvents();
                for (const Seen &seen : qAsConst(m_mapped)) {
                    const quint32 window = seen.at >= since ? find(seen.window, title, 3) : 0;
                    if (window) {
                        found = { window, seen.window, seen.at };
                        return true;
                    }
                }
                return false;
            },
            timeoutMs);
    // Dropped even after a timeout, so a later wait cannot find these maps with an earlier
    // `since`; m_map_count keeps its total.
    m_mapped.clear();
    return found;
}

// The root reports only its direct children, so a framed window is awaited by its frame,
// Mapped::shown. An unmap read before the call counts too, unless an earlier wait cleared it.
bool MapWatch::waitForUnmap(quint32 window, int timeoutMs)
{
    const bool unmapped = BenchTools::waitFor(
            [&] {
                readEvents();
                return m_unmapped.contains(window);
            },
            timeoutMs);
    m_unmapped.clear();
    return unmapped;
}

void MapWatch::close(quint32 window)
{
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atom("WM_PROTOCOLS");
    message.data.data32[0] = atom("WM_DELETE_WINDOW");
    message.data.data32[1] = XCB_CURRENT_TIME;
    // With an empty mask the message goes to the client that created the window, so `window` must
    // be the program's own and not a frame.
    xcb_send_event(m_connection, false, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&message));
    xcb_flush(m_connection);
}

quint32 MapWatch::find(quint32 top, const QString &wanted, int depth)
{
    if (title(top) == wanted)
        return top;
    // Tested after the title, so the last level is still compared: depth 3 covers `top` and three
    // levels below it.
    if (depth == 0)
        return 0;
    xcb_query_tree_reply_t *tree =
            xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, top), nullptr);
    if (!tree)
        return 0;
    quint32 found = 0;
    const xcb_window_t *children = xcb_query_tree_children(tree);
    for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i)
        found = find(children[i], wanted, depth - 1);
    std::free(tree);
    return found;
}

// Asked once the window is mapped, so the question costs the measured
// moment nothing.
QString MapWatch::title(quint32 window)
{
    const auto known = m_titles.constFind(window);
    if (known != m_titles.constEnd())
        return *known;
    // The length is in 32-bit units: 256 allows 1024 bytes. A window already gone gives no reply
    // and an empty name.
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
            m_connection,
            xcb_get_property(m_connection, false, window, atom("_NET_WM_NAME"), atom("UTF8_STRING"),
                             0, 256),
            nullptr);
    QString name;
    if (reply) {
        name = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
        std::free(reply);
    }
    m_titles.insert(window, name);
    return name;
}

quint32 MapWatch::atom(const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, false, uint16_t(std::strlen(name)), name),
            nullptr);
    const quint32 value = reply ? reply->atom : 0;
    std::free(reply);
    return value;
}
