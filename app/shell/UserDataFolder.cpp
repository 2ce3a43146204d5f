/*
 * Finds and writes to the per-user data folder: Locate derives it from the platform's local data
 * folder, Join and Ensure treat an empty folder as no folder, and WriteFile makes sure the folder
 * exists before replacing the named file in it.
 */
#include "app/shell/UserDataFolder.h"

#include "app/platform/PlatformUser.h"
#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/files/ProjectFileSaver.h"

#include <string>

namespace Qvk {

Orv::U8String UserDataFolder::Locate() {
    const std::string base = Platform::LocalDataFolder();
    // An empty base is logged and handed back as an empty folder, which Join, Ensure and WriteFile
    // all refuse.
    if (base.empty()) {
        Orv::SConsole::Get()->log(Orv::U8String("SHGetSpecialFolderPath failed!"), Orv::ELogType::Error);
        return Orv::U8String();
    }
    return Orv::U8String((base + "/Quavertonwick").c_str());
}

Orv::U8String UserDataFolder::Join(const Orv::U8String& folder, const char* name) {
    if (folder.empty()) {
        return Orv::U8String();
    }
    return folder + Orv::U8String("/") + Orv::U8String(name);
}

bool UserDataFolder::Ensure(const Orv::U8String& folder) {
    return !folder.empty() && Platform::MakeFolders(folder.data());
}

bool UserDataFolder::WriteFile(const Orv::U8String& folder, const char* name, const void* data, size_t size,
                               Orv::SException* error) {
    // Each failure fills `error` only when one is given, and returns before anything is written.
    if (folder.empty()) {
        if (error != nullptr) {
            *error = Orv::SException(1, "there is no per-user data folder");
        }
        return false;
    }
    if (!Ensure(folder)) {
        if (error != nullptr) {
            *error =
                Orv::SException(1, Orv::U8String::Format("the folder \"%s\" cannot be created", folder.data()).data());
        }
        return false;
    }
    return ProjectFileSaver::WriteFileReplacing(Join(folder, name), data, size, error);
}

} // namespace Qvk
