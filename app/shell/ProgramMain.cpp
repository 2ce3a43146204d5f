#include "app/shell/ProgramMain.h"

#include "app/platform/PlatformSystem.h"
#include "app/platform/PlatformUser.h"
#include "app/shell/Application.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvcore/log/SConsole.h"

#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdio>

namespace Qvk {

namespace {

const char* const LaunchFailed = "Launch Failed";
const char* const NoFreeSpaceText =
    "C盘空间至少大于10mb才能正常启动! \nThe C drive space must be at least larger than 10mb to start normally!";

// The signal that asked the program to end (SIGTERM from a desktop logging out, SIGINT from a terminal), or 0.
volatile std::sig_atomic_t TerminationSignal = 0;

void OnTerminationSignal(int signal) {
    TerminationSignal = signal;
    // The signal may land on another thread while the pump waits for input (one write: signal-safe).
    Orv::SApplication::Wake();
}

// The sanitizer builds end the long way: their checks at exit (leaks, races) cover the whole teardown.
constexpr bool TearDownAtExit =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    true;
#else
    false;
#endif
#else
    false;
#endif

void RunApplication(const Orv::U8String& file) {
    Application application;
    if (file.size() > 1) {
        application.setStartupFile(file);
    }
    bool ending = false;
    while (!application.shouldQuit()) {
        if (TerminationSignal != 0 && !ending) {
            // The normal shut-down, without asking: a modified project is copied to the auto-save folder,
            // and the close report goes out as the application ends.
            ending = true;
            Orv::SConsole::Get()->log(
                Orv::U8String::Format("%s received, closing", TerminationSignal == SIGINT ? "SIGINT" : "SIGTERM"));
            application.autoSave(AutoSaver::Force::Yes);
            application.exit();
            break;
        }
        application.pump();
    }
    // What the user keeps is written once the windows have closed and the report has gone. What is left (the
    // engine and its sound device, the renderer and its driver's threads, the window system, the memory) the
    // system reclaims at once when the process ends, where letting go of it piece by piece kept the closed
    // program running for a good part of a second.
    application.finish();
    if (!TearDownAtExit) {
        std::fflush(nullptr); // the log file
        _exit(0);
    }
}

} // namespace

ProgramSeams DefaultProgramSeams() {
    ProgramSeams seams;
    seams.freeBytes = [](uint64_t* bytes) {
        // Without a data folder the program still starts (with persistence off): measure where it runs from.
        // Asked without a log line: the application reports a missing folder once, when it looks for it.
        const std::string base = Platform::LocalDataFolder();
        const std::string folder = base.empty() ? PlatformSystem::ExecutableFolder() : base + "/Quavertonwick";
        return PlatformSystem::FreeBytes(folder, bytes);
    };
    seams.errorBox = [](const Orv::U8String& caption, const Orv::U8String& text) {
        PlatformSystem::ShowErrorBox(caption.data(), text.data());
    };
    seams.displayProblem = [] { return Orv::PlatformApplication::DisplayProblem(); };
    seams.run = RunApplication;
    return seams;
}

bool HasEnoughFreeSpace(uint64_t bytes) {
    const float megabytes = static_cast<float>(static_cast<double>(bytes) / (1024.0 * 1024.0));
    return megabytes > 10.0f;
}

bool ProgramMain(const Orv::U8String& file, const ProgramSeams& seams) {
    // Without a display nothing of the program could be seen, not even an error box: it would run on unseen.
    if (seams.displayProblem) {
        const std::string problem = seams.displayProblem();
        if (!problem.empty()) {
            std::fprintf(stderr, "Quavertonwick: %s\n", problem.c_str());
            return false;
        }
    }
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

void InstallTerminationHandlers() {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // A second signal while the program closes ends it at once, as before.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

int ProgramEntry(int argc, char** argv) {
    // Typed and composed text reach the edits only under the user's (UTF-8) locale.
    std::setlocale(LC_CTYPE, "");
    InstallTerminationHandlers();
    return ProgramMain(argc >= 2 ? Orv::U8String(argv[1]) : Orv::U8String()) ? 0 : 1;
}

} // namespace Qvk
