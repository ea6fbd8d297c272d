// Watches whether a window's thread keeps answering, from outside the program: pings the X
// window every 20 ms with _NET_WM_PING, as a desktop does to tell a frozen window, one ping at a
// time, and measures how long each takes to come back. A toolkit answers a ping from the thread
// that handles the window's events, so a ping waits exactly as long as that thread is busy.
// Stops on SIGTERM or SIGINT, or after the seconds given, and prints
//   pings N answered M longest MS at T waiting W
// the longest wait in milliseconds, counted up to the moment it stops for a ping still waiting,
// when that ping was sent, in milliseconds from the start, and how long the last ping has been
// waiting when it stops (0 when it was answered).
// Usage: window_ping WINDOW_ID [SECONDS]
#include <poll.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

volatile std::sig_atomic_t stopped = 0;

void Stop(int) {
    stopped = 1;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    const xcb_intern_atom_cookie_t cookie =
        xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: window_ping WINDOW_ID [SECONDS]\n");
        return 2;
    }
    const auto window = static_cast<xcb_window_t>(std::stoul(argv[1], nullptr, 0));
    const double seconds = argc > 2 ? std::stod(argv[2]) : 3600;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection) != 0) {
        std::fprintf(stderr, "window_ping: no X display\n");
        return 2;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    // The answer goes to the root window, to whoever listens there for its own changes (Qt) or
    // for its children's (others).
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t protocols = Atom(connection, "WM_PROTOCOLS");
    const xcb_atom_t ping = Atom(connection, "_NET_WM_PING");
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);

    using Clock = std::chrono::steady_clock;
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    // Pings numbered from a number of this process's own, so that two watching one window never
    // take each other's answers.
    const std::uint32_t first = static_cast<std::uint32_t>(getpid()) << 12;
    std::uint32_t sent = 0;
    std::uint32_t answered = 0;
    Clock::time_point sentAt{};
    Clock::time_point nextAt = Clock::now();
    bool waiting = false;
    double longest = 0;
    double longestAt = 0;
    const Clock::time_point started = Clock::now();
    const auto milliseconds = [](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (stopped == 0 && Clock::now() < end && xcb_connection_has_error(connection) == 0) {
        if (!waiting && Clock::now() >= nextAt) {
            xcb_client_message_event_t message{};
            message.response_type = XCB_CLIENT_MESSAGE;
            message.format = 32;
            message.window = window;
            message.type = protocols;
            message.data.data32[0] = ping;
            message.data.data32[1] =
                first + ++sent;  // the timestamp, which the answer carries back
            message.data.data32[2] = window;
            xcb_send_event(connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&message));
            xcb_flush(connection);
            sentAt = Clock::now();
            waiting = true;
        }
        poll(&descriptor, 1, 5);
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7F) == XCB_CLIENT_MESSAGE) {
                const auto* answer = reinterpret_cast<const xcb_client_message_event_t*>(event);
                if (waiting && answer->type == protocols && answer->data.data32[0] == ping &&
                    answer->data.data32[1] == first + sent && answer->data.data32[2] == window) {
                    if (milliseconds(Clock::now() - sentAt) > longest) {
                        longest = milliseconds(Clock::now() - sentAt);
                        longestAt = milliseconds(sentAt - started);
                    }
                    ++answered;
                    waiting = false;
                    nextAt = Clock::now() + std::chrono::milliseconds(20);
                }
            }
            std::free(event);
        }
    }
    const double stillWaiting = waiting ? milliseconds(Clock::now() - sentAt) : 0;
    if (stillWaiting > longest) {
        longest = stillWaiting;
        longestAt = milliseconds(sentAt - started);
    }
    std::printf("pings %u answered %u longest %.0f at %.0f waiting %.0f\n", sent, answered, longest,
                longestAt, stillWaiting);
    xcb_disconnect(connection);
    return 0;
}
