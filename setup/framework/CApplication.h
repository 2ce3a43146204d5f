#pragma once

#include <string>
#include <vector>

union SDL_Event;

namespace Setup {

class CWindow;

// The setup program's one application: the list of live windows and the message loop.
class CApplication {
public:
    static CApplication& Instance();

    // Runs until Quit or until no window is left: waits up to 10 ms for events, hands them to their
    // windows, then ticks every window and repaints what was invalidated.
    void Run();
    // One pass of the loop; whether the loop would go on.
    bool RunOnce(int waitMilliseconds);
    // Runs until `window` is destroyed; meanwhile other windows are repainted but take no input or ticks.
    void RunModal(CWindow* window);
    void Quit() { m_quit = true; }
    bool QuitRequested() const { return m_quit; }
    // Clears the quit flag, so that one process can run the loop again (tests).
    void ResetQuit() { m_quit = false; }

    void AddWindow(CWindow* window);
    void RemoveWindow(CWindow* window);
    const std::vector<CWindow*>& Windows() const { return m_windows; }
    // "WND_" and the next window number; the first is "WND_1".
    std::string NextClassName();
    // Starts SDL's video; whether windows can be made.
    bool EnsureVideo();

private:
    CApplication() = default;
    void Dispatch(const SDL_Event& event);
    CWindow* FindWindow(unsigned nativeId) const;
    void FramePass();

    bool m_quit = false;
    int m_windowCounter = 0;
    bool m_videoStarted = false;
    std::vector<CWindow*> m_windows;
    CWindow* m_modal = nullptr;
};

} // namespace Setup
