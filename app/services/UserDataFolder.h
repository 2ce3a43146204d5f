#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Orv {
class SException;
class U8String;
} // namespace Orv

namespace Qvk {

// The per-user data folder, $XDG_DATA_HOME/Quavertonwick (by default ~/.local/share/Quavertonwick), and the
// one way its files are written. An empty folder means there is none: persistence is off and nothing is
// written anywhere.
class UserDataFolder {
public:
    UserDataFolder() = delete;

    // Finds the folder (it need not exist yet). Empty, with one error line in the log, when the user has no
    // data folder.
    static Orv::U8String Locate();
    // `folder` + "/" + `name`; empty when the folder is empty.
    static Orv::U8String Join(const Orv::U8String& folder, const char* name);
    // Creates the folder and its missing parents; true when it exists afterwards. False for an empty path.
    static bool Ensure(const Orv::U8String& folder);
    // Replaces the file `name` in `folder` with `size` bytes: written to a new file beside it, flushed to the
    // disk and renamed over the old one, so a crash or a failure leaves the old file whole. Creates the
    // folder when needed. False with the reason in `error` on failure, and for an empty folder.
    static bool WriteFile(const Orv::U8String& folder, const char* name, const void* data, size_t size,
                          Orv::SException* error);

    enum class ReadResult {
        Ok,
        Missing,        // nothing at the path (or no folder)
        NotRegularFile, // a folder, pipe, device...: never opened for reading, so a pipe cannot hang the start
        TooLarge,       // more than the caller's bound: not read
        Failed,         // not allowed, or a read error; errno tells why
    };
    // Reads the whole file `name` in `folder` into `content` (replaced; empty unless Ok) when it is a regular
    // file of at most `maxBytes` bytes.
    static ReadResult ReadFile(const Orv::U8String& folder, const char* name, uint64_t maxBytes,
                               std::vector<uint8_t>& content);
};

} // namespace Qvk
