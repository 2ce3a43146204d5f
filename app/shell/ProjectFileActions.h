#pragma once

#include "app/platform/FileDialog.h"
#include "app/services/ExampleProjectsPkgReader.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <functional>

namespace Orv {
class SReadStream;
}

namespace Qvk {

class Editor;
class Project;

// Opening, saving and closing the editor's project, the file dialogs and the name shown for the project.
// They keep the project in the editor, the application's current project path and the recent list in step,
// and report every failure as a message (a failure changes none of the three). The application object holds
// the state; this class works on it through its context, so that tests can watch the messages and the recent
// list. UI thread only.
class ProjectFileActions {
public:
    struct Context {
        Editor* editor = nullptr;
        Orv::U8String* currentPath = nullptr; // the application's current project path
        // A message for the user: icon 0 information, 1 warning, 2 error, 3 volume warning.
        std::function<void(const Orv::U8String& title, const Orv::U8String& text, int32_t icon)> showMessage;
        std::function<void(const Orv::U8String& path)> addRecentProject;
        std::function<void()> updateWindowTitle;
        // Shows a file dialog; empty: none is available.
        std::function<FileDialog::Result(const FileDialog::Request& request)> runFileDialog;
        // Imports a MIDI file into the open project.
        std::function<void(const Orv::U8String& path)> importMidiFile;
        Orv::U8String examplesPackage = Orv::U8String(ExampleProjectsPkgReader::DefaultPath);
    };

    explicit ProjectFileActions(Context context);

    // Opens a project file ("qvp", or the old "viza", in any case). A file from the auto-save folder stays
    // out of the recent list and is marked as a copy. Whether it was opened (a failure is shown).
    bool openProject(const Orv::U8String& path, bool fromAutoSave);
    // Opens an example of the package: its path becomes "examples:/" + name + ".qvp"; marked as an example
    // and as a copy; the recent list stays as it is.
    void openExampleProject(const ExampleProjectsPkgReader::File& entry);
    // Reads a project file from `stream` into the editor and shows its warnings, notices and a volume
    // warning. False (reported) when it cannot be read or its instrument is unknown: the open project stays.
    bool loadProjectFromStream(Orv::SReadStream* stream);
    // Saves the open project to `path` through a new file renamed over the old one. Only a save that worked
    // sets the path and the recent list (not for an auto-save copy). A failure is shown, or for an auto-save
    // only logged; the old file stays. Whether the file was written.
    bool saveProject(const Orv::U8String& path, bool autoSave);
    void closeProject();
    // The project's file name without extension (without the auto-save prefix for a copy), else its title.
    Orv::U8String getProjectDisplayName() const;
    // The same for `project` (may be null) opened from `path`.
    static Orv::U8String DisplayName(const Project* project, const Orv::U8String& path);

    // The chosen path, or "" when the user cancels or no dialog program exists (which is then shown).
    // `filter`: "description|pattern|" pairs.
    Orv::U8String openFileDialog(const Orv::U8String& title, const Orv::U8String& filter);
    Orv::U8String saveFileDialog(const Orv::U8String& title, const Orv::U8String& filter,
                                 const Orv::U8String& defaultExtension, const Orv::U8String& defaultName);

    // The file named on the command line: a MIDI file (".mid" or ".midi", in any case) goes into a new project
    // of the class named by `defaultInitProject` when that is an instrument class, and is otherwise answered
    // with how to open it; anything else is opened as a project.
    void openStartupFile(const Orv::U8String& path, const Orv::U8String& defaultInitProject);

private:
    void message(const char* title, const Orv::U8String& text, int32_t icon) const;
    void titleChanged() const;
    // Sets the current path and the project's own path, and the copy mark.
    void setOpened(const Orv::U8String& path, bool copy) const;
    Orv::U8String runDialog(const FileDialog::Request& request);

    Context m_context;
};

} // namespace Qvk
