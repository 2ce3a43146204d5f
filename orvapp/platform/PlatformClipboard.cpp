#include "orvapp/platform/PlatformClipboard.h"

#include "orvapp/platform/ClipboardReplies.h"
#include "orvcore/log/SConsole.h"

#include <SDL2/SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace Orv {

namespace {

using Clock = std::chrono::steady_clock;

bool SdlRunsOnX11() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "x11") == 0;
}

// ISO 8859-1 (the STRING target) from UTF-8; characters beyond U+00FF become '?', bytes that are no
// UTF-8 are dropped.
std::string Latin1FromUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
        if (length == 0 || i + length > text.size()) {
            ++i;
            continue;
        }
        if (length == 1) {
            out += static_cast<char>(lead);
        } else if (length == 2) {
            const unsigned code = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3Fu);
            out += code <= 0xFF ? static_cast<char>(code) : '?';
        } else {
            out += '?';
        }
        i += length;
    }
    return out;
}

std::string Utf8FromLatin1(const std::string& bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (const char character : bytes) {
        const auto byte = static_cast<uint8_t>(character);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// Errors on the clipboard's own connection (a requestor window that went away before its answer) are
// expected and ignored; every other connection keeps the handler that was there before.
std::atomic<Display*> s_errorDisplay{nullptr};
XErrorHandler s_previousErrorHandler = nullptr;

int OnXError(Display* display, XErrorEvent* error) {
    if (display == s_errorDisplay.load()) {
        return 0;
    }
    return s_previousErrorHandler != nullptr ? s_previousErrorHandler(display, error) : 0;
}

// The CLIPBOARD selection served and read on a thread with its own connection. Only that thread touches
// the Display; the calling threads hand it requests through the mutex and wake it through a pipe.
class X11Selection {
public:
    using Format = PlatformClipboard::Format;

    static std::unique_ptr<X11Selection> Open() {
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return nullptr;
        }
        auto selection = std::unique_ptr<X11Selection>(new X11Selection(display));
        if (!selection->start()) {
            return nullptr;
        }
        return selection;
    }

    ~X11Selection() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_quit = true;
        }
        wake();
        if (m_thread.joinable()) {
            m_thread.join();
        }
        const XErrorHandler current = XSetErrorHandler(s_previousErrorHandler);
        if (current != OnXError) {
            XSetErrorHandler(current); // another handler went over ours meanwhile: it stays
        }
        s_errorDisplay = nullptr;
        if (m_window != 0) {
            XDestroyWindow(m_display, m_window);
        }
        XCloseDisplay(m_display);
        for (int fd : m_wake) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }

    // Takes the selection with this content; waits until the server has answered.
    bool own(const std::string& text, const std::vector<Format>& formats) {
        std::unique_lock<std::mutex> lock(m_mutex);
        const uint64_t ticket = ++m_own_requested;
        m_pending_text = text;
        m_pending_formats = formats;
        lock.unlock();
        wake();
        lock.lock();
        const bool answered =
            m_changed.wait_for(lock, std::chrono::duration<double>(PlatformClipboard::ReadTimeoutSeconds),
                               [&] { return m_own_answered >= ticket; });
        return answered && m_own_result;
    }

    // The bytes of the first of the targets that the owner gives; `given` receives that target's name.
    std::optional<std::string> convert(const std::vector<std::string>& targets, std::string* given) {
        std::unique_lock<std::mutex> lock(m_mutex);
        const uint64_t ticket = ++m_read_requested;
        m_read_targets = targets;
        lock.unlock();
        wake();
        lock.lock();
        const bool answered =
            m_changed.wait_for(lock, std::chrono::duration<double>(PlatformClipboard::ReadTimeoutSeconds),
                               [&] { return m_read_answered >= ticket; });
        if (!answered) {
            // The thread drops the transfer when it sees a newer or cancelled ticket.
            m_read_cancelled = ticket;
            return std::nullopt;
        }
        if (given != nullptr) {
            *given = m_read_given_target;
        }
        return std::move(m_read_result);
    }

private:
    explicit X11Selection(Display* display) : m_display(display) {}

    bool start() {
        if (pipe2(m_wake, O_CLOEXEC | O_NONBLOCK) != 0) {
            m_wake[0] = m_wake[1] = -1;
            return false;
        }
        m_clipboard = XInternAtom(m_display, "CLIPBOARD", False);
        m_targets = XInternAtom(m_display, "TARGETS", False);
        m_utf8 = XInternAtom(m_display, "UTF8_STRING", False);
        m_text_plain = XInternAtom(m_display, "text/plain;charset=utf-8", False);
        m_text_atom = XInternAtom(m_display, "TEXT", False);
        m_incr = XInternAtom(m_display, "INCR", False);
        m_property = XInternAtom(m_display, "QVK_CLIPBOARD_TRANSFER", False);
        m_window = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), -10, -10, 1, 1, 0, 0, 0);
        // Property changes on our window carry the chunks of incremental (INCR) transfers.
        XSelectInput(m_display, m_window, PropertyChangeMask);
        XStoreName(m_display, m_window, "Quavertonwick clipboard");
        XFlush(m_display);
        // Installed on the calling (user-interface) thread before ours runs; chained for other displays.
        const XErrorHandler previous = XSetErrorHandler(OnXError);
        if (previous != OnXError) {
            s_previousErrorHandler = previous;
        }
        s_errorDisplay = m_display;
        m_thread = std::thread([this] { run(); });
        return true;
    }

    void wake() {
        const char byte = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake[1], &byte, 1); // a full pipe is awake anyway
    }

    void run() {
        pollfd fds[2] = {{ConnectionNumber(m_display), POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        for (;;) {
            if (!takeRequests()) {
                return;
            }
            while (XPending(m_display) > 0) {
                XEvent event;
                XNextEvent(m_display, &event);
                handle(event);
            }
            XFlush(m_display);
            if (XEventsQueued(m_display, QueuedAlready) > 0) {
                continue; // read while flushing: the socket may have nothing more to say
            }
            fds[0].revents = fds[1].revents = 0;
            // A transfer in flight ends by its reader's deadline: check for cancellation now and then.
            poll(fds, 2, m_read_ticket != 0 ? 100 : -1);
            if ((fds[1].revents & POLLIN) != 0) {
                char drain[64];
                while (::read(m_wake[0], drain, sizeof(drain)) > 0) {
                }
            }
        }
    }

    // Starts what the callers asked for; false when the thread is to end.
    bool takeRequests() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_quit) {
            return false;
        }
        if (m_own_requested > m_own_answered) {
            m_served_text = std::move(m_pending_text);
            m_served_formats = std::move(m_pending_formats);
            const uint64_t ticket = m_own_requested;
            lock.unlock();
            // CurrentTime as xclip does: nothing here has a server time stamp of the user's action.
            XSetSelectionOwner(m_display, m_clipboard, m_window, CurrentTime);
            const bool owned = XGetSelectionOwner(m_display, m_clipboard) == m_window;
            lock.lock();
            m_owned = owned;
            m_own_answered = ticket;
            m_own_result = owned;
            m_changed.notify_all();
        }
        if (m_read_ticket != 0 && m_read_cancelled >= m_read_ticket) {
            m_read_ticket = 0; // its reader gave up
        }
        if (m_read_requested > m_read_answered && m_read_requested != m_read_ticket) {
            m_read_ticket = m_read_requested;
            m_read_queue = m_read_targets;
            m_read_index = 0;
            m_transfer.take();
            m_incremental = false;
            lock.unlock();
            beginRead();
        }
        return true;
    }

    void finishRead(std::optional<std::string> result, const std::string& target) {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_read_ticket == 0) {
            return;
        }
        m_read_answered = m_read_ticket;
        m_read_result = std::move(result);
        m_read_given_target = target;
        m_read_ticket = 0;
        m_transfer.take();
        m_incremental = false;
        m_changed.notify_all();
    }

    // Asks the owner for the next target in the queue (or answers from our own data when we own it).
    void beginRead() {
        const Window owner = XGetSelectionOwner(m_display, m_clipboard);
        if (owner == None) {
            finishRead(std::nullopt, "");
            return;
        }
        if (owner == m_window) {
            std::unique_lock<std::mutex> lock(m_mutex);
            for (const std::string& name : m_read_queue) {
                std::string type;
                std::vector<uint8_t> bytes;
                if (ownData(XInternAtom(m_display, name.c_str(), False), &bytes, &type)) {
                    lock.unlock();
                    finishRead(std::string(bytes.begin(), bytes.end()), name);
                    return;
                }
            }
            lock.unlock();
            finishRead(std::nullopt, "");
            return;
        }
        requestNext();
    }

    void requestNext() {
        if (m_read_index >= m_read_queue.size()) {
            finishRead(std::nullopt, "");
            return;
        }
        m_read_atom = XInternAtom(m_display, m_read_queue[m_read_index].c_str(), False);
        XDeleteProperty(m_display, m_window, m_property);
        XConvertSelection(m_display, m_clipboard, m_read_atom, m_property, m_window, CurrentTime);
        XFlush(m_display);
    }

    // The transfer property as a read of length 0 shows it: its type, format and size in bytes; nothing of
    // it is taken. False when there is no such property.
    struct Head {
        Atom type = None;
        int format = 0;
        unsigned long total = 0;
    };
    bool peekProperty(Head* head) {
        unsigned long count = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, m_window, m_property, 0, 0, False, AnyPropertyType, &head->type,
                               &head->format, &count, &head->total, &data) != Success) {
            return false;
        }
        if (data != nullptr) {
            XFree(data);
        }
        return head->type != None;
    }

    // Reads and deletes the INCR property: the size it announces; none when it is no format-32 property of at
    // most two items.
    std::optional<uint32_t> takeIncrSize() {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, m_window, m_property, 0, 2, True, AnyPropertyType, &type, &format, &count,
                               &after, &data) != Success) {
            return std::nullopt;
        }
        if (after != 0) {
            XDeleteProperty(m_display, m_window, m_property);
        }
        // The library holds a format-32 item in a long and a format-16 one in a short.
        const size_t itemBytes = format == 8 ? 1 : format == 16 ? sizeof(short) : format == 32 ? sizeof(long) : 0;
        const std::optional<uint32_t> size = ReadClipboardIncrSize(
            ClipboardProperty{data, data != nullptr ? count * itemBytes : 0, format, count, after});
        if (data != nullptr) {
            XFree(data);
        }
        return size;
    }

    // Whether the caller of the read in flight stopped waiting for it.
    bool readGivenUp() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_read_ticket == 0 || m_read_cancelled >= m_read_ticket;
    }

    // Reads the format-8 property `head` describes into `into` piece by piece, asking for no more than the
    // room allows, and deletes it: the last piece's read does (the X server deletes a property read to its
    // end), so that an INCR owner hears the deletion only once the whole chunk is in.
    ClipboardPropertyPieces::Step takeBytes(const Head& head, size_t room, std::string& into) {
        using Step = ClipboardPropertyPieces::Step;
        ClipboardPropertyPieces pieces;
        Step step = pieces.begin(head.format, head.total, room, into);
        if (step != Step::More) {
            XDeleteProperty(m_display, m_window, m_property); // nothing of it read
            return step;
        }
        while (step == Step::More) {
            if (readGivenUp()) {
                step = Step::Malformed;
                break;
            }
            Atom type = None;
            int format = 0;
            unsigned long count = 0;
            unsigned long after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(m_display, m_window, m_property, pieces.offsetUnits(), pieces.lengthUnits(), True,
                                   AnyPropertyType, &type, &format, &count, &after, &data) != Success) {
                step = Step::Malformed;
                break;
            }
            step = type == head.type ? pieces.add(ClipboardProperty{data, data != nullptr && format == 8 ? count : 0,
                                                                    format, count, after},
                                                  into)
                                     : Step::Malformed;
            if (data != nullptr) {
                XFree(data);
            }
        }
        if (step != Step::Done) {
            XDeleteProperty(m_display, m_window, m_property);
        }
        return step;
    }

    void handle(const XEvent& event) {
        switch (event.type) {
        case SelectionRequest:
            serve(event.xselectionrequest);
            break;
        case SelectionClear:
            // A clear queued before we took the selection again must not drop the new content.
            if (event.xselectionclear.selection == m_clipboard &&
                XGetSelectionOwner(m_display, m_clipboard) != m_window) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_owned = false;
                m_served_text.clear();
                m_served_formats.clear();
            }
            break;
        case SelectionNotify: {
            const XSelectionEvent& notify = event.xselection;
            if (m_read_ticket == 0 || notify.requestor != m_window || notify.selection != m_clipboard ||
                notify.target != m_read_atom || m_incremental) {
                break; // the answer to a read that was given up
            }
            Head head;
            if (notify.property == None || !peekProperty(&head)) {
                ++m_read_index; // the owner refused this target: try the next
                requestNext();
                break;
            }
            if (head.type == m_incr) {
                const std::optional<uint32_t> announced = takeIncrSize();
                if (!announced) {
                    ++m_read_index;
                    requestNext();
                } else if (m_transfer.begin(*announced) == ClipboardIncrTransfer::Step::TooLarge) {
                    dropTooLarge(*announced);
                } else {
                    // The deletion just done asks the owner for the first chunk.
                    m_incremental = true;
                }
                break;
            }
            if (!typeFits(head.type)) {
                XDeleteProperty(m_display, m_window, m_property);
                ++m_read_index; // data of another kind than asked for
                requestNext();
                break;
            }
            // The whole reply in one property: read in pieces into the buffer that is handed over.
            std::string bytes;
            switch (takeBytes(head, ClipboardMaxReceived, bytes)) {
            case ClipboardPropertyPieces::Step::Done:
                finishRead(std::move(bytes), m_read_queue[m_read_index]);
                break;
            case ClipboardPropertyPieces::Step::TooLarge:
                dropTooLarge(head.total);
                break;
            case ClipboardPropertyPieces::Step::More:
            case ClipboardPropertyPieces::Step::Malformed:
                ++m_read_index; // unreadable
                requestNext();
                break;
            }
            break;
        }
        case PropertyNotify: {
            const XPropertyEvent& change = event.xproperty;
            if (!m_incremental || m_read_ticket == 0 || change.window != m_window || change.atom != m_property ||
                change.state != PropertyNewValue) {
                break;
            }
            // Only bytes continue a transfer: another INCR property is no chunk, and no end of it either.
            Head head;
            if (!peekProperty(&head) || head.type == m_incr) {
                finishRead(std::nullopt, "");
                break;
            }
            if (head.total == 0) {
                XDeleteProperty(m_display, m_window, m_property);
                finishRead(m_transfer.take(), m_read_queue[m_read_index]); // a zero-length chunk ends it
                break;
            }
            if (!typeFits(head.type)) {
                finishRead(std::nullopt, "");
                break;
            }
            switch (takeBytes(head, m_transfer.room(), m_transfer.received())) {
            case ClipboardPropertyPieces::Step::Done:
                break; // the chunk is in; its deletion asks for the next
            case ClipboardPropertyPieces::Step::TooLarge:
                dropTooLarge(m_transfer.received().size() + head.total);
                break;
            case ClipboardPropertyPieces::Step::More:
            case ClipboardPropertyPieces::Step::Malformed:
                finishRead(std::nullopt, "");
                break;
            }
            break;
        }
        default:
            break;
        }
    }

    // Neither read nor waited for any further: `size` bytes (at least) were offered.
    void dropTooLarge(uint64_t size) {
        SConsole::Get()->log(U8String::Format("Clipboard: a transfer of %llu bytes, more than 256 MB, was refused",
                                              static_cast<unsigned long long>(size)),
                             ELogType::Warning);
        finishRead(std::nullopt, "");
    }

    // Some owners (xclip) answer every target with their one kind of data: only the kind asked for is taken,
    // and UTF-8 text under either of its names.
    bool typeFits(Atom type) const { return type == m_read_atom || (m_read_atom == m_utf8 && type == m_text_plain); }

    // What we serve for `target` (under the mutex); false when we do not offer it.
    bool ownData(Atom target, std::vector<uint8_t>* bytes, std::string* type) {
        if (!m_owned) {
            return false;
        }
        if (target == m_utf8 || target == m_text_atom || target == m_text_plain) {
            bytes->assign(m_served_text.begin(), m_served_text.end());
            *type = target == m_text_plain ? "text/plain;charset=utf-8" : "UTF8_STRING";
            return true;
        }
        if (target == XA_STRING) {
            const std::string latin1 = Latin1FromUtf8(m_served_text);
            bytes->assign(latin1.begin(), latin1.end());
            *type = "STRING";
            return true;
        }
        for (const Format& format : m_served_formats) {
            if (XInternAtom(m_display, format.m_name.c_str(), False) == target) {
                *bytes = format.m_bytes;
                *type = format.m_name;
                return true;
            }
        }
        return false;
    }

    void serve(const XSelectionRequestEvent& request) {
        XEvent reply{};
        reply.xselection.type = SelectionNotify;
        reply.xselection.display = request.display;
        reply.xselection.requestor = request.requestor;
        reply.xselection.selection = request.selection;
        reply.xselection.target = request.target;
        reply.xselection.time = request.time;
        reply.xselection.property = None;
        // Obsolete requestors give no property: the target's name is used (ICCCM 2.2).
        const Atom property = request.property != None ? request.property : request.target;

        std::unique_lock<std::mutex> lock(m_mutex);
        if (request.selection == m_clipboard && request.owner == m_window && m_owned) {
            if (request.target == m_targets) {
                std::vector<Atom> atoms = {m_targets, m_utf8, m_text_plain, m_text_atom, XA_STRING};
                for (const Format& format : m_served_formats) {
                    atoms.push_back(XInternAtom(m_display, format.m_name.c_str(), False));
                }
                XChangeProperty(m_display, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(atoms.data()), static_cast<int>(atoms.size()));
                reply.xselection.property = property;
            } else {
                std::vector<uint8_t> bytes;
                std::string type;
                if (ownData(request.target, &bytes, &type)) {
                    // One request must carry it all: this side does not send INCR transfers.
                    const long maxUnits = XExtendedMaxRequestSize(m_display) > 0 ? XExtendedMaxRequestSize(m_display)
                                                                                 : XMaxRequestSize(m_display);
                    if (bytes.size() + 64 <= static_cast<size_t>(maxUnits) * 4) {
                        XChangeProperty(m_display, request.requestor, property,
                                        XInternAtom(m_display, type.c_str(), False), 8, PropModeReplace, bytes.data(),
                                        static_cast<int>(bytes.size()));
                        reply.xselection.property = property;
                    } else {
                        SConsole::Get()->log("Clipboard: the content is too large for one X request; not served",
                                             ELogType::Warning);
                    }
                }
            }
        }
        lock.unlock();
        XSendEvent(m_display, request.requestor, False, NoEventMask, &reply);
        XFlush(m_display);
    }

    Display* const m_display;
    Window m_window = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    Atom m_clipboard = None, m_targets = None, m_utf8 = None, m_text_plain = None, m_text_atom = None, m_incr = None,
         m_property = None;

    // Shared with the callers, under m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_quit = false;
    uint64_t m_own_requested = 0, m_own_answered = 0;
    bool m_own_result = false;
    std::string m_pending_text;
    std::vector<Format> m_pending_formats;
    bool m_owned = false;
    std::string m_served_text; // what is served while m_owned
    std::vector<Format> m_served_formats;
    uint64_t m_read_requested = 0, m_read_answered = 0, m_read_cancelled = 0;
    std::vector<std::string> m_read_targets;
    std::optional<std::string> m_read_result;
    std::string m_read_given_target;
    uint64_t m_read_ticket = 0; // the read in flight on the thread, 0 when none

    // The thread's own transfer state.
    std::vector<std::string> m_read_queue;
    size_t m_read_index = 0;
    Atom m_read_atom = None;
    bool m_incremental = false;
    ClipboardIncrTransfer m_transfer;
};

} // namespace

struct PlatformClipboard::State {
    std::mutex mutex;
    std::unique_ptr<X11Selection> x11;
    bool x11Failed = false; // logged once
    // The in-process store.
    std::string text;
    bool hasText = false; // while SDL video does not run

    std::vector<Format> formats;

    // The X selection when SDL runs on X11, opened on first use; null otherwise.
    X11Selection* selection() {
        if (!SdlRunsOnX11()) {
            x11.reset();
            return nullptr;
        }
        if (x11 == nullptr && !x11Failed) {
            x11 = X11Selection::Open();
            if (x11 == nullptr) {
                x11Failed = true;
                SConsole::Get()->log("Clipboard: no connection to the X display; the clipboard stays in this program",
                                     ELogType::Warning);
            }
        }
        return x11.get();
    }
};

PlatformClipboard::PlatformClipboard() : m_state(std::make_unique<State>()) {}

PlatformClipboard::~PlatformClipboard() = default;

PlatformClipboard& PlatformClipboard::Get() {
    static PlatformClipboard clipboard;
    return clipboard;
}

bool PlatformClipboard::usesX11() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->selection() != nullptr;
}

void PlatformClipboard::close() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->x11.reset();
    m_state->x11Failed = false;
}

bool PlatformClipboard::write(const std::string& text, const std::vector<Format>& formats) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (X11Selection* selection = m_state->selection()) {
        if (!selection->own(text, formats)) {
            SConsole::Get()->log("Clipboard: the X server did not give this program the clipboard", ELogType::Warning);
            return false;
        }
        return true;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_SetClipboardText(text.c_str()) != 0) {
            return false;
        }
    } else {
        m_state->text = text;
        m_state->hasText = true;
    }
    m_state->formats = formats;
    return true;
}

std::optional<std::string> PlatformClipboard::readText() {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (X11Selection* selection = m_state->selection()) {
        std::string target;
        std::optional<std::string> bytes = selection->convert({"UTF8_STRING", "STRING"}, &target);
        if (!bytes) {
            return std::nullopt;
        }
        if (target == "STRING") {
            return Utf8FromLatin1(*bytes);
        }
        return bytes; // handed over as read: a paste may be hundreds of megabytes
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (SDL_HasClipboardText() != SDL_TRUE) {
            return std::nullopt;
        }
        char* text = SDL_GetClipboardText();
        std::string result = text != nullptr ? text : "";
        SDL_free(text);
        return result;
    }
    if (!m_state->hasText) {
        return std::nullopt;
    }
    return m_state->text;
}

std::optional<std::vector<uint8_t>> PlatformClipboard::readFormat(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (X11Selection* selection = m_state->selection()) {
        std::optional<std::string> bytes = selection->convert({name}, nullptr);
        if (!bytes) {
            return std::nullopt;
        }
        return std::vector<uint8_t>(bytes->begin(), bytes->end());
    }
    for (const Format& format : m_state->formats) {
        if (format.m_name == name) {
            return format.m_bytes;
        }
    }
    return std::nullopt;
}

} // namespace Orv
