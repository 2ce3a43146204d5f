/*
 * Runs an XDND drag on a thread that opens its own connection: it owns XdndSelection with a 1x1
 * window, sends XdndEnter and XdndPosition to the target, answers XdndStatus by sending XdndDrop
 * once, and ends on XdndFinished, on the stop flag or after 20 seconds. A text/uri-list request is
 * answered with every file as a percent-encoded file URI ended by CRLF. The test reads accepted
 * and finished from its own thread while run writes them.
 */
#pragma once

// A drag source for the drop tests: drops a list of files on a window through the XDND protocol
// (freedesktop.org XDND version 5), serving the text/uri-list data from its own X connection on a thread
// while the test pumps the application.

#include "tests/support/Wait.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

namespace OrvAppTesting {

class XdndTestSource {
public:
    // Starts the drag: files go onto X window `target` of display `display` at root position (x, y).
    XdndTestSource(const std::string& display, unsigned long target, int x, int y, std::vector<std::string> files)
        : m_files(std::move(files)) {
        // The thread starts after every member is built and copies display, target, x and y for
        // itself.
        m_thread = std::thread([=, this] { run(display, target, x, y); });
    }
    // run checks m_stop about every 5 ms, so join waits at most a little past that for it to close
    // its display.
    ~XdndTestSource() {
        m_stop = true;
        m_thread.join();
    }
    // Copying is deleted: the thread holds `this`.
    XdndTestSource(const XdndTestSource&) = delete;
    XdndTestSource& operator=(const XdndTestSource&) = delete;

    bool accepted() const { return m_accepted; }
    bool finished() const { return m_finished; }

    // file:// URI of an absolute path, every byte outside the unreserved set percent-encoded (RFC 3986).
    static std::string FileUri(const std::string& path) {
        std::string uri = "file://";
        for (unsigned char c : path) {
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                c == '_' || c == '~' || c == '/') {
                uri += static_cast<char>(c);
            } else {
                // Room for '%', two hex digits and the terminating NUL.
                char escaped[4];
                std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
                uri += escaped;
            }
        }
        return uri;
    }

private:
    void run(const std::string& displayName, unsigned long target, int x, int y) {
        Display* display = XOpenDisplay(displayName.c_str());
        if (display == nullptr) {
            return;
        }
        const Window source = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
        auto atom = [&](const char* name) { return XInternAtom(display, name, False); };
        const Atom uriList = atom("text/uri-list");
        const Atom selection = atom("XdndSelection");
        // Owning XdndSelection makes the target ask this connection for the data.
        XSetSelectionOwner(display, selection, source, CurrentTime);
        auto send = [&](const char* type, long l1, long l2, long l3, long l4) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = target;
            event.xclient.message_type = atom(type);
            event.xclient.format = 32;
            // Every message names the source window in l[0].
            event.xclient.data.l[0] = static_cast<long>(source);
            event.xclient.data.l[1] = l1;
            event.xclient.data.l[2] = l2;
            event.xclient.data.l[3] = l3;
            event.xclient.data.l[4] = l4;
            XSendEvent(display, target, False, NoEventMask, &event);
            XFlush(display);
        };
        std::string data;
        for (const std::string& file : m_files) {
            data += FileUri(file) + "\r\n";
        }
        // Version 5 goes in the top byte of l[1]; l[2] offers text/uri-list as the only type.
        send("XdndEnter", 5L << 24, static_cast<long>(uriList), 0, 0);
        // Root x goes in the upper 16 bits and y in the lower, so (100, 50) becomes 0x640032.
        send("XdndPosition", 0, (static_cast<long>(x) << 16) | y, CurrentTime,
             static_cast<long>(atom("XdndActionCopy")));
        const auto deadline = TestSupport::DeadlineIn(20.0);
        bool dropped = false;
        while (!m_stop && !m_finished && std::chrono::steady_clock::now() < deadline) {
            if (XPending(display) == 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == ClientMessage && event.xclient.message_type == atom("XdndStatus")) {
                // Bit 0 of l[1] is the target's acceptance; each new status overwrites it.
                m_accepted = (event.xclient.data.l[1] & 1) != 0;
                // The drop is sent only once, however many statuses follow.
                if (m_accepted && !dropped) {
                    dropped = true;
                    send("XdndDrop", 0, CurrentTime, 0, 0);
                }
            } else if (event.type == ClientMessage && event.xclient.message_type == atom("XdndFinished")) {
                m_finished = true;
            } else if (event.type == SelectionRequest) {
                const XSelectionRequestEvent& request = event.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = request.requestor;
                reply.xselection.selection = request.selection;
                reply.xselection.target = request.target;
                reply.xselection.time = request.time;
                reply.xselection.property = None;
                // Other targets get property None, which refuses them.
                if (request.target == uriList) {
                    XChangeProperty(display, request.requestor, request.property, uriList, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
                    reply.xselection.property = request.property;
                }
                XSendEvent(display, request.requestor, False, NoEventMask, &reply);
                XFlush(display);
            }
        }
        XDestroyWindow(display, source);
        XCloseDisplay(display);
    }

    std::vector<std::string> m_files;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_accepted{false};
    std::atomic<bool> m_finished{false};
    std::thread m_thread;
};

} // namespace OrvAppTesting
