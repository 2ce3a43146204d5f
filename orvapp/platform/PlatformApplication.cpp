#include "orvapp/platform/PlatformApplication.h"

#include "orvapp/platform/PlatformClipboard.h"
#include "orvapp/platform/PlatformKeyTable.h"
#include "orvapp/platform/PlatformShell.h"
#include "orvapp/platform/PlatformWindow.h"
#include "orvcore/log/SConsole.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstdlib>

namespace Orv {

PlatformApplication::PlatformApplication(int argc, char** argv) : SApplication_Impl(argc, argv) {
    // A click on an inactive window reaches the window as well as activating it, as on other desktops.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Closing windows is the toolkit's business; SDL's quit event is not examined.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // An empty queue means no message pending; SDL's end-of-poll marker would end a poll early.
    SDL_SetHint(SDL_HINT_POLL_SENTINEL, "0");
    // SDL's own capture on a press goes to the window with the keyboard focus, which steals the moves of a
    // drag begun in a pop-up (never activated); the windows capture for themselves (PlatformWindow).
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    // Mesa's software rasteriser (llvmpipe, what a machine without a graphics driver draws with) runs a thread per
    // core and wakes them all to finish every scene, and a frame finishes several: a frame that redraws a small
    // part of a window, as most of this program's do, costs more in waking threads than in drawing. Two threads
    // take about half the processor time for such frames and twice the wall time for a whole window. Read when the
    // window system's OpenGL starts; a value the user set stays.
    setenv("LP_NUM_THREADS", "2", 0);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        SConsole::Get()->log(U8String::Format("No window system: SDL video did not start (%s)", SDL_GetError()),
                             ELogType::Error);
        return;
    }
    m_video = true;
    m_x11.open();
    // Typed text comes as text events (also from input methods).
    SDL_StartTextInput();
}

std::string PlatformApplication::DisplayProblem() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    if (set("SDL_VIDEODRIVER") || set("WAYLAND_DISPLAY")) {
        return std::string();
    }
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        return "no display: DISPLAY is not set (start the program in a desktop session, or set DISPLAY)";
    }
    if (!PlatformX11::CanConnect(display)) {
        return std::string("cannot open display \"") + display + "\": no X server answers there";
    }
    return std::string();
}

PlatformApplication::~PlatformApplication() {
    // Windows should be gone before the application; close those left so nothing is leaked.
    for (auto* node = m_windows.begin().node(); node != m_windows.tail(); node = node->next) {
        if (node->value != nullptr) {
            node->value->destroy(); // nulls this entry
        }
    }
    for (SDL_Cursor*& cursor : m_cursors) {
        if (cursor != nullptr) {
            SDL_FreeCursor(cursor);
            cursor = nullptr;
        }
    }
    m_x11.close();
    // The clipboard's X connection goes before SDL's: what this program owned there goes with it.
    PlatformClipboard::Get().close();
    if (m_video) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

PlatformApplication* PlatformApplication::Get() {
    return static_cast<PlatformApplication*>(s_instance);
}

bool PlatformApplication::pump() {
    if (m_x11.compositorChanged()) {
        PlatformWindow::CompositorChanged();
    }
    SDL_Event event;
    const bool taken = m_video && SDL_PollEvent(&event) != 0;
    if (!taken || m_windows.size() == 0) {
        if (taken && (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT)) {
            SDL_free(event.drop.file);
        }
        if (!taken && m_dispatched_buttons != 0) {
            uint32_t live = 0;
            if (m_x11.queryPointer(nullptr, nullptr, &live)) {
                m_dispatched_buttons &= live;
            }
        }
        if (taken) {
            frameStep();
        } else {
            idleStep();
        }
        return false;
    }
    noteInput();
    if (m_sys_proc_callback) {
        m_sys_proc_callback();
    }
    dispatch(event);
    return true;
}

SDL_Window* PlatformApplication::anySdlWindow() const {
    for (SAppWindow* window : m_windows) {
        if (window != nullptr && window->getNativeHandle() != nullptr) {
            return static_cast<SDL_Window*>(window->getNativeHandle());
        }
    }
    return nullptr;
}

bool PlatformApplication::canWait() const {
    // Only an X connection tells when input comes; a held button's release is watched frame by frame.
    return m_video && m_x11.isOpen() && m_dispatched_buttons == 0 && anySdlWindow() != nullptr;
}

bool PlatformApplication::waitForWork(int64_t timeoutMicroseconds) {
    const bool woken = m_x11.waitForEvents(anySdlWindow(), WakeDescriptor(), timeoutMicroseconds);
    DrainWake();
    return woken;
}

void PlatformApplication::dispatch(SDL_Event& event) {
    uint32_t windowId = 0;
    switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        const SKey key = PlatformKeyTable::FromScancode(event.key.keysym.scancode);
        if (event.type == SDL_KEYDOWN) {
            m_keys.press(key);
        } else {
            m_keys.release(key);
        }
        windowId = event.key.windowID;
        break;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && SDL_GetKeyboardFocus() == nullptr) {
            m_keys.clear(); // key releases elsewhere are not seen
            noteFocusLost();
        }
        if (event.window.event == SDL_WINDOWEVENT_HIT_TEST) {
            // A left press SDL handed to the window manager (a caption or an edge): its release goes there.
            m_dispatched_buttons |= SDL_BUTTON_LMASK;
        }
        windowId = event.window.windowID;
        break;
    case SDL_MOUSEMOTION:
        windowId = event.motion.windowID != 0 ? event.motion.windowID : m_pressed_window;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        windowId = event.button.windowID != 0 ? event.button.windowID : m_pressed_window;
        const uint32_t mask = SDL_BUTTON(event.button.button);
        if (event.type == SDL_MOUSEBUTTONDOWN) {
            if (windowId != 0) {
                m_pressed_window = windowId;
            }
            m_held_buttons |= mask;
            m_dispatched_buttons |= mask;
        } else {
            m_held_buttons &= ~mask;
            m_dispatched_buttons &= ~mask;
            if (m_held_buttons == 0) {
                m_pressed_window = 0;
            }
        }
        break;
    }
    case SDL_MOUSEWHEEL:
        windowId = event.wheel.windowID;
        break;
    case SDL_TEXTINPUT:
        windowId = event.text.windowID;
        break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
        windowId = event.drop.windowID;
        break;
    default:
        break;
    }
    if (PlatformWindow* window = PlatformWindow::FromId(windowId)) {
        window->handleEvent(event);
    }
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT) {
        SDL_free(event.drop.file);
    }
}

bool PlatformApplication::IsDown(const KeyStateTable& keys, uint32_t mouseButtons, SKey key) {
    switch (key.getCode()) {
    case 1: // VK_LBUTTON
        return (mouseButtons & SDL_BUTTON_LMASK) != 0;
    case 2: // VK_RBUTTON
        return (mouseButtons & SDL_BUTTON_RMASK) != 0;
    case 4: // VK_MBUTTON
        return (mouseButtons & SDL_BUTTON_MMASK) != 0;
    case 5: // VK_XBUTTON1
        return (mouseButtons & SDL_BUTTON_X1MASK) != 0;
    case 6: // VK_XBUTTON2
        return (mouseButtons & SDL_BUTTON_X2MASK) != 0;
    default:
        return keys.isDown(key);
    }
}

bool PlatformApplication::isKeydown(const SKey& key) {
    const uint8_t code = key.getCode();
    const bool mouse = code == 1 || code == 2 || code == 4 || code == 5 || code == 6;
    uint32_t buttons = 0;
    if (mouse && m_video && !m_x11.queryPointer(nullptr, nullptr, &buttons)) {
        buttons = SDL_GetGlobalMouseState(nullptr, nullptr);
    }
    // A button counts as held from its press event to its release event, as the events are handled, even
    // when both are already over on the server: the pop-up rule sees a quick click outside.
    return IsDown(m_keys, mouse ? buttons | m_dispatched_buttons : buttons, key);
}

SPoint2F PlatformApplication::getMousePosition() {
    int x = 0;
    int y = 0;
    if (m_video && !m_x11.queryPointer(&x, &y, nullptr)) {
        SDL_GetGlobalMouseState(&x, &y);
    }
    const float d = getDpi();
    return SPoint2F(static_cast<float>(x) / d, static_cast<float>(y) / d);
}

void PlatformApplication::setMousePosition(const SPoint2F& position) {
    if (!m_video) {
        return;
    }
    const float d = getDpi();
    const int x = static_cast<int>(static_cast<float>(static_cast<int>(position.x)) * d);
    const int y = static_cast<int>(static_cast<float>(static_cast<int>(position.y)) * d);
    SDL_WarpMouseGlobal(x, y);
}

void PlatformApplication::shellExecute(const U8String& path) {
    PlatformShell::Open(path.data());
}

namespace {

// The display holding pixel (x, y), else the primary one (0); -1 without displays.
int DisplayAt(int x, int y) {
    const int count = SDL_GetNumVideoDisplays();
    for (int i = 0; i < count; ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && x >= bounds.x && x < bounds.x + bounds.w && y >= bounds.y &&
            y < bounds.y + bounds.h) {
            return i;
        }
    }
    return count > 0 ? 0 : -1;
}

SRectF ToUnits(const SDL_Rect& r, float d) {
    return SRectF(static_cast<float>(r.x) / d, static_cast<float>(r.y) / d, static_cast<float>(r.x + r.w) / d,
                  static_cast<float>(r.y + r.h) / d);
}

} // namespace

SRectF PlatformApplication::getMonitorRectFromPosition(const SVec2& position) {
    const float d = getDpi();
    const int display = m_video ? DisplayAt(static_cast<int>(position.x * d), static_cast<int>(position.y * d)) : -1;
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        return SRectF(0.0f);
    }
    return ToUnits(bounds, d);
}

SRectF PlatformApplication::getWorkAreaRectFromPosition(const SVec2& position) {
    const float d = getDpi();
    const int display = m_video ? DisplayAt(static_cast<int>(position.x * d), static_cast<int>(position.y * d)) : -1;
    SDL_Rect bounds;
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &bounds) != 0) {
        return SRectF(0.0f);
    }
    return ToUnits(bounds, d);
}

float PlatformApplication::getDpi() {
    return m_x11.systemScale() * m_dpi_multiplier;
}

SDL_Cursor* PlatformApplication::cursor(int kind) {
    static constexpr SDL_SystemCursor Kinds[9] = {
        SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZENS,
        SDL_SYSTEM_CURSOR_SIZEWE,  SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZENESW,
        SDL_SYSTEM_CURSOR_SIZEALL, SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_CROSSHAIR,
    };
    if (kind < 0 || kind > 8 || !m_video) {
        return nullptr;
    }
    if (m_cursors[static_cast<size_t>(kind)] == nullptr) {
        m_cursors[static_cast<size_t>(kind)] = SDL_CreateSystemCursor(Kinds[kind]);
    }
    return m_cursors[static_cast<size_t>(kind)];
}

} // namespace Orv
