// Feeds arbitrary bytes to the setup programs' readers of files on the user's machine: the install record
// (as the installer and the uninstaller read it), the uninstaller's files.list, mimeapps.list, the desktop
// folder's line of user-dirs.dirs and version texts. The first byte picks the reader. Nothing may crash,
// and what is taken must be safe to use: files.list names that pass the check stay below the install
// folder, a desktop folder is absolute.
#include "setup/installer/InstalledRecord.h"
#include "setup/installer/Registration.h"
#include "setup/installer/Version.h"
#include "setup/uninstaller/Removal.h"

#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

// One scratch folder per process; the readers that take a path read `name` in it.
const std::string& Scratch() {
    return FuzzSupport::ScratchFolder("fuzz-setup");
}

std::string WriteScratch(const char* name, std::string_view bytes) {
    const std::string path = Scratch() + "/" + name;
    std::FILE* out = std::fopen(path.c_str(), "wb");
    FuzzSupport::Check(out != nullptr);
    FuzzSupport::Check(bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size());
    FuzzSupport::Check(std::fclose(out) == 0);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 6) {
    case 0: {
        const auto record = Setup::ReadInstallRecordLists(WriteScratch("install.json", bytes));
        FuzzSupport::Check(!record || !record->location.empty());
        break;
    }
    case 1: {
        const auto record = Setup::DetectInstalledVersion(WriteScratch("install.json", bytes));
        FuzzSupport::Check(!record || !record->location.empty());
        break;
    }
    case 2:
        for (const std::string& name : Setup::ParseFileList(bytes)) {
            FuzzSupport::Check(name.find('\n') == std::string::npos);
            if (Setup::IsSafeListName(name)) {
                // Below the install folder: relative, and no part leads out of it.
                const std::string padded = "/" + name + "/";
                FuzzSupport::Check(name[0] != '/' && padded.find("/../") == std::string::npos);
            }
        }
        break;
    case 3: {
        const std::string kept =
            Setup::WithoutDefaultApplication(bytes, Setup::kProjectMimeType, "quavertonwick.desktop");
        FuzzSupport::Check(kept.size() <= bytes.size());
        (void)Setup::HasNoKeys(kept);
        break;
    }
    case 4:
        if (const auto version = Setup::ParseVersionText(bytes)) {
            FuzzSupport::Check(Setup::ParseVersionText(Setup::VersionText(*version)) == version);
        }
        break;
    default: {
        WriteScratch("user-dirs.dirs", bytes);
        setenv("XDG_CONFIG_HOME", Scratch().c_str(), 1);
        const Setup::CDesktopPaths paths = Setup::DesktopPathsFromEnvironment();
        FuzzSupport::Check(paths.desktopDir.empty() || paths.desktopDir[0] == '/');
        break;
    }
    }
    return 0;
}
