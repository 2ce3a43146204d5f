#pragma once

#include <functional>
#include <string>

namespace Setup {

class CWindow;

enum class CMessageIcon { Information, Warning, Error };

// A modal message: its own framed window titled `caption` with the icon, the text and an "确定" button
// (Enter and Escape also close it). Returns when it is closed. Without a display the text goes to stderr.
void ShowMessageBox(CWindow* owner, const std::string& text, const std::string& caption, CMessageIcon icon);

// Takes every message in place of the window while set (tests answer messages in-process with it); an empty
// function restores the windows.
using CMessageHook = std::function<void(const std::string& text, const std::string& caption, CMessageIcon icon)>;
void SetMessageBoxHook(CMessageHook hook);

} // namespace Setup
