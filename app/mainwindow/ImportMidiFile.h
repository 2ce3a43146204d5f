#pragma once

#include "orvcore/error/SException.h"
#include "orvcore/string/U8String.h"

namespace Orv {
class SWidget;
}

namespace Qvk {

class Editor;

// Opens the MIDI import window for a file, over the window of `caller` (may be null), where the user
// chooses the options and imports. An empty path asks for the file first (nothing happens when the dialog
// is cancelled). An import window still open is closed first. GUI thread.
void ImportMidiFile(Orv::SWidget* caller, const Orv::U8String& path);

// The import itself with the import window's default options, without the window, into the editor's open project: code
// 0 on success, else the reader's error (the project is then unchanged).
Orv::SException RunMidiImport(Editor& editor, const Orv::U8String& path);

} // namespace Qvk
