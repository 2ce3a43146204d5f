#include "app/mainwindow/ImportMidiFile.h"

#include "app/dialogs/UIMidiImportWindow.h"
#include "app/shell/Application.h"
#include "app/shell/ClassRegistration.h"
#include "app/shell/WindowPlacement.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/xml/SWidgetRef.h"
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
    static Orv::SWidgetRef<UIMidiImportWindow> open;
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
    if (UIMidiImportWindow* previous = open.get(); previous != nullptr && !previous->isDestroyed()) {
        previous->destroyAll(false);
    }
    RegisterProgramClasses(); // made by name
    Orv::SClass* windowClass = Orv::SClassFactory::GetClass("UIMidiImportWindow");
    auto* window = windowClass != nullptr ? dynamic_cast<UIMidiImportWindow*>(windowClass->newInstance()) : nullptr;
    if (window == nullptr) {
        return;
    }
    // The options are chosen in the window; it imports and reports.
    UIMidiImportWindow::ConstructArgs args = UIMidiImportWindow::MakeConstructArgs();
    args.midiPath = file;
    args.parentWindow = caller != nullptr ? caller->getRootWindow() : nullptr;
    args.size = Orv::SVec2(450.0f, 300.0f);
    Orv::ControlParts::StyleOf<Orv::SAbstractWindow_Style>(args).AutoSize(false, true);
    args.position = GetCenteredWindowPosition(args.size, args.parentWindow);
    window->construct(&args);
    open = window;
    application->setMonopolyWindow(window);
    window->show(Orv::EWindowShowMode::Normal);
}

} // namespace Qvk
