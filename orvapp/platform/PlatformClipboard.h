#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Orv {

// The system clipboard: plain text for every program, and beside it private formats of this program, each
// a block of bytes under its own name, written together.
//
// On X11 (SDL on its x11 driver) a selection has one owner, so the window that offers the private targets
// must offer the text as well: a thread of this layer owns the CLIPBOARD selection with its own Xlib
// connection and window and serves UTF8_STRING, "text/plain;charset=utf-8", TEXT, STRING (Latin-1),
// TARGETS and every private format as the target of its name, whatever the user-interface thread is doing
// (it may be blocked, or be the one asking). Reads ask the selection's current owner through that thread
// and give up after ReadTimeoutSeconds. Without X, plain text goes through SDL's clipboard while SDL video
// runs (an in-process copy otherwise) and the private formats live in an in-process store.
//
// Any thread may call; calls are serialised.
class PlatformClipboard {
public:
    struct Format {
        std::string m_name; // the X11 target name, e.g. "application/x-quavertonwick-rich-text"
        std::vector<uint8_t> m_bytes;
    };

    // How long a read waits for another program's answer.
    static constexpr double ReadTimeoutSeconds = 2.0;

    static PlatformClipboard& Get();

    PlatformClipboard(const PlatformClipboard&) = delete;
    PlatformClipboard& operator=(const PlatformClipboard&) = delete;

    // Replaces the clipboard's content with the UTF-8 text and the formats; false when the clipboard could
    // not be taken (nothing changed then).
    bool write(const std::string& text, const std::vector<Format>& formats);
    // The clipboard's plain text in UTF-8; none when no text is offered or the owner did not answer.
    std::optional<std::string> readText();
    // The bytes of the private format `name`, exactly as offered; none when it is not offered.
    std::optional<std::vector<uint8_t>> readFormat(const std::string& name);

    // Whether the clipboard is the X11 selection right now (else the in-process store).
    bool usesX11();
    // Lets go of the X connection and what this program owned on it. The application calls it before SDL
    // video stops; the next call opens a new connection when SDL runs on X11 again.
    void close();

private:
    PlatformClipboard();
    ~PlatformClipboard();

    struct State;
    std::unique_ptr<State> m_state;
};

} // namespace Orv
