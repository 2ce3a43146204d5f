/*
 * Reveals a file in the desktop's file manager from a detached thread. It builds a percent-encoded
 * file URI and asks the FileManager1 service through dbus-send when a session bus is known.
 * Otherwise, or when that call fails, it opens the file's folder with xdg-open. Each program runs
 * through PlatformSystem::RunAndWait with its output discarded.
 */
#include "app/platform/RevealFile.h"

#include "app/platform/PlatformSystem.h"

#include <cstdlib>
#include <filesystem>
#include <thread>
#include <utility>

namespace Qvk::RevealFile {

namespace {

bool Unreserved(unsigned char c) {
    // "/" is kept as it is, so the path's separators stay plain in the URI.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '/';
}

// Runs the program with its output thrown away and waits; whether it exited with 0.
bool RunQuietly(std::vector<std::string> arguments) {
    return PlatformSystem::RunAndWait(std::move(arguments), PlatformSystem::ProgramOutput::Discarded) == 0;
}

bool SessionBusKnown() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && address[0] != '\0') {
        return true;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // Either a non-empty address variable or a "bus" entry under an absolute XDG_RUNTIME_DIR
    // counts as a known bus. An error from exists counts as no bus.
    return runtime != nullptr && runtime[0] == '/' &&
           std::filesystem::exists(std::filesystem::path(runtime) / "bus", error);
}

} // namespace

std::string FileUri(const std::string& absolutePath) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (const char c : absolutePath) {
        const auto byte = static_cast<unsigned char>(c);
        if (Unreserved(byte)) {
            uri += c;
        } else {
            uri += '%';
            // Example: a space (0x20) becomes "%20" and a comma "%2C". Each byte of a multi-byte
            // UTF-8 character is encoded on its own.
            uri += Hex[byte >> 4];
            uri += Hex[byte & 0x0F];
        }
    }
    return uri;
}

std::vector<std::string> FileManagerArguments(const std::string& uri) {
    return {"dbus-send",
            "--session",
            "--print-reply",
            "--reply-timeout=5000",
            "--dest=org.freedesktop.FileManager1",
            "/org/freedesktop/FileManager1",
            "org.freedesktop.FileManager1.ShowItems",
            "array:string:" + uri,
            "string:"};
}

bool Reveal(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) {
        // When absolute fails, the path is used as given.
        absolute = path;
    }
    // The thread holds its own copy of the path and is detached, so the caller never waits for
    // dbus-send's reply time-out of up to 5 seconds.
    std::thread([absolute]() {
        // A non-zero exit from dbus-send, such as when no file manager answers, falls through to
        // xdg-open.
        if (SessionBusKnown() && RunQuietly(FileManagerArguments(FileUri(absolute.string())))) {
            return;
        }
        // The folder by absolute path: never taken for an option.
        RunQuietly({"xdg-open", absolute.parent_path().string()});
    }).detach();
    return true;
}

} // namespace Qvk::RevealFile
