#pragma once

#include "app/services/AppHost.h"
#include "app/services/AutoSaver.h"
#include "app/services/ExampleProjectsPkgReader.h"
#include "app/services/MessageQueue.h"
#include "app/services/UsageInfo.h"
#include "app/services/UserConfig.h"
#include "app/services/WebService.h"
#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"
#include "orvgui/widget/SGuiApplication.h"
#include "qvkver/Version.h"

#include <cstdint>
#include <functional>

namespace Orv {
class SAbstractWindow;
} // namespace Orv

namespace Qvk {

class UIProjectEditor;

// The running program as the windows below its top see it: its services (preferences, usage record,
// messages, data folder, web service), the open project's file actions, and what only the top can do with
// the main window and the windows it owns. The application object implements it, so that no window includes
// the top; windows tested without the program find none. GUI thread only.
class ProgramHost : public Orv::SGuiApplication, public AppHost {
public:
    // The running program, or null.
    static ProgramHost* Get();

    // Queues a message for the user (see Application::showMessage).
    virtual int showMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon, int32_t buttons,
                            int32_t option = 0, const MessageDelegate& result = MessageDelegate(),
                            Orv::SAbstractWindow* parent = nullptr, MessageClose close = MessageClose::NoAnswer) = 0;

    virtual UserConfig& getUserConfig() = 0;
    virtual UsageInfo& getUsageInfo() = 0;
    virtual const WebService& getWebService() const = 0;
    virtual const Version& getLatestVersion() const = 0;
    virtual const Orv::U8String& getHelpUrl() const = 0;
    virtual void setHelpUrl(const Orv::U8String& url) = 0;
    virtual void notifyTutorialAction(const Orv::U8String& action) = 0;
    virtual const Orv::U8String& getAppDataPath() const = 0;
    virtual Orv::U8String getAutoSavedPath() const = 0;
    virtual Orv::SArray<Orv::U8String> getRecentProjects() const = 0;
    virtual void clearRecentProjects() = 0;

    // The open project's file and its file actions.
    virtual void autoSave(AutoSaver::Force force) = 0;
    virtual const Orv::U8String& getCurrentProjectPath() const = 0;
    virtual Orv::U8String getProjectDisplayName() const = 0;
    virtual bool openProject(const Orv::U8String& path, bool fromAutoSave) = 0;
    virtual void openExampleProject(const ExampleProjectsPkgReader::File& entry) = 0;
    virtual bool saveProject(const Orv::U8String& path, bool autoSave) = 0;
    virtual void closeProject() = 0;
    virtual Orv::U8String openFileDialog(const Orv::U8String& title, const Orv::U8String& filter) = 0;
    virtual Orv::U8String saveFileDialog(const Orv::U8String& title, const Orv::U8String& filter,
                                         const Orv::U8String& defaultExtension, const Orv::U8String& defaultName) = 0;

    // The windows the top opens, and the engine's devices.
    virtual void showAppSettingWindow() = 0;
    virtual void showNewProjectWindow() = 0;
    virtual void showProjectSettingWindow() = 0;
    virtual void closeProjectSettingWindow() = 0;
    virtual void showAutoSavedProjectsWindow() = 0;
    virtual void showExampleProjectsWindow() = 0;
    virtual void showUpdateLogWindow() = 0;
    virtual void restartAudioDevice() = 0;
    virtual void reopenMidiInput() = 0;

    // The main window, as a window of the toolkit; null before it opens.
    virtual Orv::SAbstractWindow* getMainFrame() const = 0;
    // Its project editor, or null.
    virtual UIProjectEditor* getProjectEditor() const = 0;
    // A tip in its tip area (kind: 0 ordinary, 1 warning); nothing without the main window.
    virtual void showMainWindowTip(const Orv::U8String& text, int32_t kind, float seconds) = 0;
    // Runs its save prompt for the open project, then `action` unless the user cancels. False, and nothing
    // run, without the main window.
    virtual bool promptToSaveThen(std::function<void()> action) = 0;
};

} // namespace Qvk
