/*
 * Starts a MIDI import in two ways. RunMidiImport runs a MidiImporter directly on the editor's
 * open project and returns its result. ImportMidiFile, for the GUI, settles on a path, asking
 * through a file dialog when none is given, and passes it to a modal import window whose reference
 * is kept in one static shared by every call.
 */
#include "app/mainwindow/ImportMidiFile.h"

#include "app/dialogs/DialogParts.h"
#include "app/dialogs/UIMidiImportWindow.h"
#include "app/services/ProgramHost.h"
#include "orvgui/xml/SWidgetRef.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/midi/MidiImporter.h"

namespace Qvk {

Orv::SException RunMidiImport(Editor& editor, const Orv::U8String& path) {
    // Without a project the importer is never built, and code 1 is returned instead.
    if (editor.getProject() == nullptr) {
        return Orv::SException(1, "No project is open to import into");
    }
    MidiImporter importer(&editor);
    importer.filePath = path;
    return importer.execute();
}

void ImportMidiFile(Orv::SWidget* caller, const Orv::U8String& path) {
    // This single reference is shared by every call, so OpenModalDialog always receives the window
    // that a previous call opened.
    static Orv::SWidgetRef<UIMidiImportWindow> open;
    ProgramHost* application = ProgramHost::Get();
    if (application == nullptr || application->getEditor() == nullptr) {
        return;
    }
    Orv::U8String file = path;
    if (file.empty()) {
        file = application->openFileDialog(Orv::U8String("导入"), Orv::U8String("mid文件(*.mid)|*.mid|"));
        // A cancelled file dialog ends the call before any window is made.
        if (file.empty()) {
            return;
        }
    }
    // The options are chosen in the window; it imports and reports.
    UIMidiImportWindow::ConstructArgs args = UIMidiImportWindow::MakeConstructArgs();
    args.midiPath = file;
    DialogParts::OpenModalDialog(open, "UIMidiImportWindow", args, caller, Orv::SVec2(450.0f, 300.0f));
}

} // namespace Qvk
