#include "app/mainwindow/ImportMidiFile.h"

#include "app/shell/Application.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/midi/MidiImporter.h"

namespace Qvk {

Orv::SException RunMidiImport(Editor& editor, const Orv::U8String& path) {
    if (editor.getProject() == nullptr) {
        return Orv::SException(1, "No project is open to import into");
    }
    MidiImporter importer(&editor);
    importer.filePath = path;
    return importer.execute();
}

void ImportMidiFile(Orv::SWidget* caller, const Orv::U8String& path) {
    (void)caller;
    Application* application = Application::Get();
    if (application == nullptr || application->getEditor() == nullptr) {
        return;
    }
    Orv::U8String file = path;
    if (file.empty()) {
        file = application->openFileDialog(Orv::U8String("导入"), Orv::U8String("mid文件(*.mid)|*.mid|"));
        if (file.empty()) {
            return;
        }
    }
    // FIXME: the MIDI import window ("Midi导入") lets the user choose the options before importing.
    const Orv::SException result = RunMidiImport(*application->getEditor(), file);
    if (!result.success()) {
        application->showMessage(Orv::U8String("错误"),
                                 Orv::U8String(result.message() != nullptr ? result.message() : "MIDI import failed"),
                                 2, 0);
    }
}

} // namespace Qvk
