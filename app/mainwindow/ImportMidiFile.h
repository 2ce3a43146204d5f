#pragma once

#include "orvcore/error/SException.h"
#include "orvcore/string/U8String.h"

namespace Orv {
class SWidget;
}

namespace Qvk {

class Editor;

// Imports a MIDI file into the open project. An empty path asks for the file first (nothing happens when
// the dialog is cancelled). A file that cannot be read is shown as an error. `caller` is the widget the
// import was started from (may be null). GUI thread.
void ImportMidiFile(Orv::SWidget* caller, const Orv::U8String& path);

// The import itself with the import window's default options, into the editor's open project: code 0 on
// success, else the reader's error (the project is then unchanged).
Orv::SException RunMidiImport(Editor& editor, const Orv::U8String& path);

} // namespace Qvk
