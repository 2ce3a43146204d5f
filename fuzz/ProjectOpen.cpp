// Opens arbitrary bytes as the program opens a project file: read, the instrument class checked, loaded
// into the editor (closing the one before), its warnings and notices made into messages. One editor serves
// every input, as one serves the program's run. A project that opens must be the editor's, with its first
// track selected when it has tracks.
#include "app/shell/ProjectFileActions.h"
#include "orvcore/reflect/SReflectSystem.h"
#include "qvkeditor/editor/Editor.h"
#include "qvkeditor/files/ByteArrayReadStream.h"
#include "qvkeditor/project/Project.h"

#include "FuzzSupport.h"

#include <cstdint>

namespace {

struct Opener {
    Opener() {
        Orv::SReflectSystem::Init(false);
        editor = new Qvk::Editor();
        Qvk::ProjectFileActions::Context context;
        context.editor = editor;
        context.currentPath = &path;
        context.showMessage = [this](const Orv::U8String&, const Orv::U8String&, int32_t) { ++messages; };
        context.addRecentProject = [](const Orv::U8String&) { FuzzSupport::Check(false); };
        context.updateWindowTitle = [] {};
        actions = new Qvk::ProjectFileActions(context);
    }

    Qvk::Editor* editor = nullptr;
    Qvk::ProjectFileActions* actions = nullptr;
    Orv::U8String path;
    int messages = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Opener* opener = new Opener();
    opener->messages = 0;
    Qvk::ByteArrayReadStream stream(data, size);
    if (!opener->actions->loadProjectFromStream(&stream)) {
        // A failure is always told.
        FuzzSupport::Check(opener->messages > 0);
        return 0;
    }
    Qvk::Project* project = opener->editor->getProject();
    FuzzSupport::Check(project != nullptr);
    FuzzSupport::Check(project->getTracks().empty() || !opener->editor->getSelectedTracks().empty());
    return 0;
}
