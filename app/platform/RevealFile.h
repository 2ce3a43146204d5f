#pragma once

#include <string>
#include <vector>

namespace Qvk {

// Shows a file in the desktop's file manager with the file selected: the freedesktop FileManager1
// "ShowItems" call over the session bus (dbus-send), and where no file manager answers it, the file's folder
// opened with xdg-open. Both are started with an argument vector, never through a shell.
namespace RevealFile {

// "file://" and the absolute path, every byte but the unreserved ones of RFC 3986 and "/" percent-encoded
// (so a comma, which dbus-send would take as a list separator, never reaches it bare).
std::string FileUri(const std::string& absolutePath);
// The argument vector of the FileManager1 call for `uri` (the program first).
std::vector<std::string> FileManagerArguments(const std::string& uri);

// Reveals `path` (made absolute) on a thread of its own and returns at once; false, doing nothing, for an
// empty path. The session bus is asked only when one is known (DBUS_SESSION_BUS_ADDRESS, or the bus socket
// in XDG_RUNTIME_DIR), so that no bus is started on the way. Any thread.
bool Reveal(const std::string& path);

} // namespace RevealFile

} // namespace Qvk
