// The application's project file actions: each builds the file actions on the application's state.

#include "app/mainwindow/ImportMidiFile.h"
#include "app/mainwindow/UIMainWindow.h"
#include "app/platform/FileDialog.h"
#include "app/services/AppResourceManager.h"
#include "app/shell/Application.h"
#include "app/shell/ProjectFileActions.h"
#include "orvapp/window/SApplication_Impl.h"
#include "qvkeditor/editor/Editor.h"

namespace Qvk {

// Builds a new context on each call, so every action sees the editor, the path and the dialog
// runner as they are at that moment; the callbacks capture this, so the returned actions must not
// outlive the application.
ProjectFileActions Application::fileActions() {
    ProjectFileActions::Context context;
    context.editor = m_editor.get();
    context.currentPath = &m_current_project_path;
    // File-action messages use button set 0 and pass no answer delegate, so nothing runs when they
    // are answered.
    context.showMessage = [this](const Orv::U8String& title, const Orv::U8String& text, int32_t icon) {
        showMessage(title, text, icon, 0);
    };
    context.addRecentProject = [this](const Orv::U8String& path) { addRecentProject(path); };
    context.updateWindowTitle = [this]() {
        if (UIMainWindow* window = getMainWindow()) {
            window->updateWindowTitle();
        }
    };
    // A set runner answers every request before the one-dialog guard below is reached.
    context.runFileDialog = [this](const FileDialog::Request& request) {
        if (m_file_dialog_runner) {
            return m_file_dialog_runner(request);
        }
        // One dialog at a time: the frames run while it waits must not start another.
        static bool running = false;
        // A second request while a dialog is open counts as cancelled; the caller sees the same
        // outcome as a user who dismissed the dialog.
        if (running) {
            return FileDialog::Result{FileDialog::Result::Outcome::Cancelled, ""};
        }
        running = true;
        // The windows keep painting but take no input, as a modal dialog's owner.
        const FileDialog::InputBlock block;
        // The dialog's own wait paces this loop: the pump must not wait for input on top of it.
        const int64_t idleLimit = getImpl()->getIdleWaitLimit();
        getImpl()->setIdleWaitLimit(0);
        // FileDialog::Run calls this back while it waits; each call pumps until pump() returns
        // false, so all pending frames and events are handled before the wait resumes.
        FileDialog::Result result = FileDialog::Run(request, [this]() {
            while (pump()) {
            }
        });
        getImpl()->setIdleWaitLimit(idleLimit);
        running = false;
        return result;
    };
    context.importMidiFile = [this](const Orv::U8String& path) { ImportMidiFile(getMainWindow(), path); };
    // The examples package path is set only when the resource manager is an AppResourceManager;
    // otherwise the context keeps its default.
    if (auto* resources = dynamic_cast<AppResourceManager*>(getResourceManager())) {
        context.examplesPackage = resources->resolve(Orv::U8String(ExampleProjectsPkgReader::DefaultPath));
    }
    return ProjectFileActions(std::move(context));
}

// Without an editor this returns false before any actions are built, so no message is shown;
// saveProject and loadProjectFromStream behave the same way.
bool Application::openProject(const Orv::U8String& path, bool fromAutoSave) {
    return m_editor != nullptr && fileActions().openProject(path, fromAutoSave);
}

void Application::openExampleProject(const ExampleProjectsPkgReader::File& entry) {
    if (m_editor != nullptr) {
        fileActions().openExampleProject(entry);
    }
}

bool Application::saveProject(const Orv::U8String& path, bool autoSave) {
    return m_editor != nullptr && fileActions().saveProject(path, autoSave);
}

void Application::closeProject() {
    if (m_editor != nullptr) {
        fileActions().closeProject();
    }
}

// The dialogs do not depend on the editor, so they open even when no editor exists.
Orv::U8String Application::openFileDialog(const Orv::U8String& title, const Orv::U8String& filter) {
    return fileActions().openFileDialog(title, filter);
}

Orv::U8String Application::saveFileDialog(const Orv::U8String& title, const Orv::U8String& filter,
                                          const Orv::U8String& defaultExtension, const Orv::U8String& defaultName) {
    return fileActions().saveFileDialog(title, filter, defaultExtension, defaultName);
}

Orv::U8String Application::getProjectDisplayName() const {
    // With no editor, DisplayName gets a null project and has only the path to work from.
    return ProjectFileActions::DisplayName(m_editor != nullptr ? m_editor->getProject() : nullptr,
                                           m_current_project_path);
}

bool Application::loadProjectFromStream(Orv::SReadStream* stream) {
    return m_editor != nullptr && fileActions().loadProjectFromStream(stream);
}

} // namespace Qvk
