/*
 * Holds the setup program's single application object: the list of live windows, kept by AddWindow
 * and RemoveWindow, and the loop that feeds them SDL events. RunOnce waits for an event, drains
 * the queue through Dispatch, which routes each event by its window id, and then runs FramePass to
 * tick and present the windows. RunModal nests RunOnce with m_modal set, so Dispatch and FramePass
 * keep input and ticks from every other window, and it restores the enclosing modal window
 * afterwards. EnsureVideo starts SDL's video on its first successful call.
 */
#include "setup/framework/CApplication.h"

#include "setup/framework/CWindow.h"
#include "setup/framework/XErrors.h"

#include <SDL.h>

#include <algorithm>

namespace Setup {

// A function-local static, built on the first call and shared by every later one.
CApplication& CApplication::Instance() {
    static CApplication application;
    return application;
}

bool CApplication::EnsureVideo() {
    // The hints and the subsystem start are done only once; later calls return true at once.
    if (m_videoStarted) {
        return true;
    }
    // The first click on an inactive window is a click, as on the other platform.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // Windows are painted in software: the window surface needs no GL renderer behind it.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SIGTERM and SIGINT end the program as usual rather than turning into an SDL quit event.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        // On failure m_videoStarted stays false, so a later call tries again.
        return false;
    }
    const char* const driver = SDL_GetCurrentVideoDriver();
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0) {
        // Called only when SDL chose the x11 driver.
        KeepGoingOnGoneWindows();
    }
    // Text input starts off, so no text events arrive until something turns it on.
    SDL_StopTextInput();
    m_videoStarted = true;
    return true;
}

void CApplication::AddWindow(CWindow* window) {
    m_windows.push_back(window);
}

void CApplication::RemoveWindow(CWindow* window) {
    // Removes every entry equal to the pointer; a window that is not listed leaves the list
    // unchanged.
    std::erase(m_windows, window);
}

std::string CApplication::NextClassName() {
    return "WND_" + std::to_string(++m_windowCounter);
}

CWindow* CApplication::FindWindow(unsigned nativeId) const {
    // A linear search that returns the first window with the id, or nullptr when none has it.
    for (CWindow* window : m_windows) {
        if (window->NativeId() == nativeId) {
            return window;
        }
    }
    return nullptr;
}

void CApplication::Dispatch(const SDL_Event& event) {
    // A window event counts as input only when it is a close, so resize and repaint events still
    // reach windows behind a modal one.
    unsigned id = 0;
    bool input = true;
    switch (event.type) {
    case SDL_WINDOWEVENT:
        id = event.window.windowID;
        input = event.window.event == SDL_WINDOWEVENT_CLOSE;
        break;
    case SDL_MOUSEMOTION:
        id = event.motion.windowID;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        id = event.button.windowID;
        break;
    case SDL_MOUSEWHEEL:
        id = event.wheel.windowID;
        break;
    case SDL_TEXTINPUT:
        id = event.text.windowID;
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        id = event.key.windowID;
        break;
    default:
        // Other event kinds carry no window id and are dropped.
        return;
    }
    CWindow* window = FindWindow(id);
    if (window == nullptr) {
        // Events for a window that is no longer listed are dropped.
        return;
    }
    // While a modal window runs, the others only repaint and follow their size.
    if (m_modal != nullptr && window != m_modal && input) {
        return;
    }
    window->HandleEvent(event);
}

void CApplication::FramePass() {
    // Iterates over a copy because Tick may add or remove windows; each window is checked against
    // the live list and its destroyed flag before it ticks.
    const std::vector<CWindow*> windows = m_windows;
    for (CWindow* window : windows) {
        if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end() || window->destroyed) {
            continue;
        }
        if (m_modal == nullptr || window == m_modal) {
            window->Tick();
        }
    }
    // Every listed window presents, including those held back by a modal one.
    for (CWindow* window : m_windows) {
        window->Present();
    }
}

bool CApplication::RunOnce(int waitMilliseconds) {
    if (m_windows.empty()) {
        // With no windows there is nothing to wait for, so it returns false without touching the
        // queue.
        return false;
    }
    SDL_Event event;
    // Waits for the first event only, then takes the queued ones without waiting, and stops
    // draining once the last window is gone; FramePass runs even after a timeout.
    if (SDL_WaitEventTimeout(&event, waitMilliseconds) != 0) {
        Dispatch(event);
        while (!m_windows.empty() && SDL_PollEvent(&event) != 0) {
            Dispatch(event);
        }
    }
    FramePass();
    return !m_quit && !m_windows.empty();
}

void CApplication::Run() {
    while (!m_quit && !m_windows.empty()) {
        // A false from RunOnce ends the loop just as the loop's own condition would.
        if (!RunOnce(10)) {
            break;
        }
    }
}

void CApplication::RunModal(CWindow* window) {
    // The enclosing modal window is saved, so nested modal runs unwind back to it.
    CWindow* const outer = m_modal;
    m_modal = window;
    // Ends only when the window is destroyed or has no native window; RunOnce's result is ignored,
    // so Quit alone does not end a modal run.
    while (!window->destroyed && window->NativeWindow() != nullptr) {
        RunOnce(10);
    }
    m_modal = outer;
}

} // namespace Setup
