#include "app/shell/ProgramMain.h"

#include "app/platform/PlatformSystem.h"
#include "app/shell/Application.h"
#include "app/shell/UserDataFolder.h"
#include "orvcore/log/SConsole.h"

#include <clocale>

namespace Qvk {

namespace {

const char* const LaunchFailed = "Launch Failed";
const char* const NoFreeSpaceText =
    "C盘空间至少大于10mb才能正常启动! \nThe C drive space must be at least larger than 10mb to start normally!";

void RunApplication(const Orv::U8String& file) {
    Application application;
    if (file.size() > 1) {
        application.setStartupFile(file);
    }
    while (!application.shouldQuit()) {
        application.pump();
    }
}

} // namespace

ProgramSeams DefaultProgramSeams() {
    ProgramSeams seams;
    seams.freeBytes = [](uint64_t* bytes) {
        // Without a data folder the program still starts (with persistence off): measure where it runs from.
        std::string folder = UserDataFolder::Locate().data();
        if (folder.empty()) {
            folder = PlatformSystem::ExecutableFolder();
        }
        return PlatformSystem::FreeBytes(folder, bytes);
    };
    seams.errorBox = [](const Orv::U8String& caption, const Orv::U8String& text) {
        PlatformSystem::ShowErrorBox(caption.data(), text.data());
    };
    seams.run = RunApplication;
    return seams;
}

bool HasEnoughFreeSpace(uint64_t bytes) {
    const float megabytes = static_cast<float>(static_cast<double>(bytes) / (1024.0 * 1024.0));
    return megabytes > 10.0f;
}

bool ProgramMain(const Orv::U8String& file, const ProgramSeams& seams) {
    Orv::SConsole* console = Orv::SConsole::Get();
    uint64_t bytes = 0;
    if (!seams.freeBytes(&bytes)) {
        console->log(Orv::U8String("GetDiskFreeSpaceExA Failed!"), Orv::ELogType::Error);
        seams.errorBox(Orv::U8String(LaunchFailed), Orv::U8String("GetDiskFreeSpaceExA Failed!"));
        return false;
    }
    console->log(Orv::U8String::Format("Disk C:/ Free: %f", static_cast<double>(bytes) / (1024.0 * 1024.0)));
    if (!HasEnoughFreeSpace(bytes)) {
        console->log(Orv::U8String(NoFreeSpaceText), Orv::ELogType::Error);
        seams.errorBox(Orv::U8String(LaunchFailed), Orv::U8String(NoFreeSpaceText));
        return false;
    }

    Orv::U8String startupFile;
    if (file.size() > 1) {
        // Relative to where the user started the program, before the working directory changes.
        startupFile = Orv::U8String(PlatformSystem::AbsolutePath(file.data()).c_str());
        const std::string folder = PlatformSystem::ExecutableFolder();
        console->log(Orv::U8String::Format("SetCurrentDirectory %s", folder.c_str()));
        if (!PlatformSystem::ChangeFolder(folder)) {
            console->log(Orv::U8String::Format("SetCurrentDirectory failed: %s", folder.c_str()),
                         Orv::ELogType::Warning);
        }
    }
    seams.run(startupFile);
    return true;
}

int ProgramEntry(int argc, char** argv) {
    // Typed and composed text reach the edits only under the user's (UTF-8) locale.
    std::setlocale(LC_CTYPE, "");
    ProgramMain(argc >= 2 ? Orv::U8String(argv[1]) : Orv::U8String());
    return 0;
}

} // namespace Qvk
