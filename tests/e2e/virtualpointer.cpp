#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

// A pointer of its own on a wlroots compositor (sway), where a headless
// output has no input device: it replays a path given as arguments, or on
// standard input when there are none, as a mouse would send it.
//
//   move X Y    the pointer to that pixel of the first output
//   press       the left button down
//   release     the left button up
//
// It exits 0 once the compositor has taken every step, 1 when it cannot
// connect or has no virtual pointers, 2 on a step it does not know.
//
// A client asks for the seat's pointer only once told the seat has one,
// which steps sent at once would outrun: the seat should have a pointer
// already, such as this tool's own held with nothing on standard input.

namespace {

struct Globals
{
    wl_seat *seat = nullptr;
    wl_output *output = nullptr;
    zwlr_virtual_pointer_manager_v1 *manager = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
};

void outputMode(void *data, wl_output *, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (flags & WL_OUTPUT_MODE_CURRENT) {
        globals->width = uint32_t(width);
        globals->height = uint32_t(height);
    }
}

void outputGeometry(void *, wl_output *, int32_t, int32_t, int32_t, int32_t, int32_t, const char *,
                    const char *, int32_t)
{
}

void outputDone(void *, wl_output *) { }

void outputScale(void *, wl_output *, int32_t) { }

// Bound at version 2: no name or description.
const wl_output_listener OutputListener = { outputGeometry, outputMode, outputDone,
                                            outputScale,    nullptr,    nullptr };

void global(void *data, wl_registry *registry, uint32_t name, const char *interface, uint32_t)
{
    auto *globals = static_cast<Globals *>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !globals->seat) {
        globals->seat =
                static_cast<wl_seat *>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    } else if (std::strcmp(interface, wl_output_interface.name) == 0 && !globals->output) {
        globals->output =
                static_cast<wl_output *>(wl_registry_bind(registry, name, &wl_output_interface, 2));
        wl_output_add_listener(globals->output, &OutputListener, globals);
    } else if (std::strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
        globals->manager = static_cast<zwlr_virtual_pointer_manager_v1 *>(
                wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
    }
}

void globalRemoved(void *, wl_registry *, uint32_t) { }

const wl_registry_listener RegistryListener = { global, globalRemoved };

uint32_t now()
{
    return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count());
}

// One step and its frame.
bool replay(const std::string &step, std::istream &rest, zwlr_virtual_pointer_v1 *pointer,
            const Globals &globals)
{
    if (step == "move") {
        uint32_t x = 0;
        uint32_t y = 0;
        if (!(rest >> x >> y) || x >= globals.width || y >= globals.height)
            return false;
        zwlr_virtual_pointer_v1_motion_absolute(pointer, now(), x, y, globals.width,
                                                globals.height);
    } else if (step == "press" || step == "release") {
        zwlr_virtual_pointer_v1_button(pointer, now(), BTN_LEFT,
                                       step == "press" ? WL_POINTER_BUTTON_STATE_PRESSED
                                                       : WL_POINTER_BUTTON_STATE_RELEASED);
    } else {
        return false;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    return true;
}

// Every step, then a round trip: the compositor has taken them all once
// the pointer goes.
int replayAll(wl_display *display, const Globals &globals, std::istream &steps)
{
    zwlr_virtual_pointer_v1 *pointer =
            zwlr_virtual_pointer_manager_v1_create_virtual_pointer(globals.manager, globals.seat);
    std::string step;
    int status = 0;
    while (status == 0 && steps >> step) {
        if (!replay(step, steps, pointer, globals)) {
            std::fprintf(stderr, "virtualpointer: bad step \"%s\"\n", step.c_str());
            status = 2;
        }
        wl_display_flush(display);
        // A client reads a drag from moves that come apart in time, as a
        // hand makes them, not from one burst.
        std::this_thread::sleep_for(std::chrono::milliseconds(step == "move" ? 8 : 40));
    }
    if (wl_display_roundtrip(display) < 0)
        status = 1;
    zwlr_virtual_pointer_v1_destroy(pointer);
    return status;
}

void release(const Globals &globals, wl_registry *registry)
{
    if (globals.manager)
        zwlr_virtual_pointer_manager_v1_destroy(globals.manager);
    if (globals.output)
        wl_output_destroy(globals.output);
    if (globals.seat)
        wl_seat_destroy(globals.seat);
    wl_registry_destroy(registry);
}

} // namespace

int main(int argc, char *argv[])
{
    std::stringstream arguments;
    for (int i = 1; i < argc; ++i)
        arguments << argv[i] << ' ';
    std::istream &steps = argc > 1 ? static_cast<std::istream &>(arguments) : std::cin;

    wl_display *display = wl_display_connect(nullptr);
    if (!display) {
        std::fprintf(stderr, "virtualpointer: no Wayland display\n");
        return 1;
    }
    Globals globals;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &RegistryListener, &globals);
    // The first round trip lists the globals, the second brings the
    // output's mode.
    wl_display_roundtrip(display);
    wl_display_roundtrip(display);
    int status = 1;
    if (globals.manager && globals.width && globals.height)
        status = replayAll(display, globals, steps);
    else
        std::fprintf(stderr, "virtualpointer: the compositor offers no virtual pointer\n");
    release(globals, registry);
    wl_display_roundtrip(display);
    wl_display_disconnect(display);
    return status;
}
