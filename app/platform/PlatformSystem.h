#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Qvk {

// What the program asks of the system at start-up and for its reports: folders, free disk space, the
// graphics renderer's name, the error box shown before any window exists, and the helper programs it runs
// and waits for. Paths are UTF-8. Any thread.
namespace PlatformSystem {

// The running executable's full path, read from /proc/self/exe (no length limit); "" when it cannot be read.
std::string ExecutablePath();
// The folder that holds the executable, without a trailing "/"; "." when it cannot be found.
std::string ExecutableFolder();
// The working directory; "" when it cannot be read.
std::string CurrentFolder();
// Makes `folder` the working directory; whether that worked.
bool ChangeFolder(const std::string& folder);
// `path` made absolute against the working directory (normalised); `path` itself when it is empty.
std::string AbsolutePath(const std::string& path);

// The bytes that an unprivileged user may still write on the file system of `path`, measured on `path`
// or, when it does not exist yet (a first start), on its nearest existing parent. False when no folder
// could be measured.
bool FreeBytes(const std::string& path, uint64_t* bytes);

// The OpenGL renderer string of the context current on this thread; "" without an SDL OpenGL context.
std::string GpuRendererName();

// What a program started by RunAndWait writes on its standard output and error.
enum class ProgramOutput : int8_t { Inherited, Discarded };
// Starts the program of `arguments` (the program first, looked up on PATH without a slash) with an argument
// vector, never through a shell, standard input from /dev/null, and waits for it. Its exit status, or
// nothing when it could not be started or did not exit normally.
std::optional<int> RunAndWait(std::vector<std::string> arguments, ProgramOutput output);

// Shows a modal error box with `caption` and `text`: zenity where it is installed (it draws Chinese text),
// else SDL's simple message box. The text also goes to standard error. Waits until the box is closed.
void ShowErrorBox(const std::string& caption, const std::string& text);

} // namespace PlatformSystem

} // namespace Qvk
