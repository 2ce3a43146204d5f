/*
 * Locates the per-user data folder and routes file writes and reads in it through two helpers.
 * WriteFile refuses an empty folder, creates the folder when needed and delegates to
 * ProjectFileSaver::WriteFileReplacing. ReadFile checks the path with stat before opening, so
 * folders, pipes and oversized files are not opened. It then re-checks the open descriptor and
 * reads at most one byte past the bound, and its result tells callers whether to treat the file as
 * absent, unreadable, oversized or whole.
 */
#include "app/services/UserDataFolder.h"

#include "app/platform/PlatformUser.h"
#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/files/ProjectFileSaver.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace Qvk {

Orv::U8String UserDataFolder::Locate() {
    const std::string base = Platform::LocalDataFolder();
    // An empty base gives an empty folder, which turns persistence off for callers.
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
    // The empty check comes first, so MakeFolders is never asked to create an empty path.
    return !folder.empty() && Platform::MakeFolders(folder.data());
}

bool UserDataFolder::WriteFile(const Orv::U8String& folder, const char* name, const void* data, size_t size,
                               Orv::SException* error) {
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

UserDataFolder::ReadResult UserDataFolder::ReadFile(const Orv::U8String& folder, const char* name, uint64_t maxBytes,
                                                    std::vector<uint8_t>& content) {
    content.clear();
    if (folder.empty()) {
        return ReadResult::Missing;
    }
    const Orv::U8String path = Join(folder, name);
    struct stat info {};
    if (stat(path.data(), &info) != 0) {
        // ENOTDIR counts as missing: a path component that is a file means nothing can exist at
        // the path.
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Failed;
    }
    // Checked before opening: opening a named pipe for reading waits for a writer.
    if (!S_ISREG(info.st_mode)) {
        return ReadResult::NotRegularFile;
    }
    // Example: with maxBytes 1 MiB, a 2 MiB file is reported TooLarge without being opened.
    if (static_cast<uint64_t>(info.st_size) > maxBytes) {
        return ReadResult::TooLarge;
    }
    // Non-blocking as well, should a pipe take the file's place between the two calls.
    const int descriptor = ::open(path.data(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (descriptor < 0) {
        return errno == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    ReadResult result = ReadResult::Ok;
    // The descriptor is checked again because the path may have been replaced after stat.
    if (fstat(descriptor, &info) != 0) {
        result = ReadResult::Failed;
    } else if (!S_ISREG(info.st_mode)) {
        result = ReadResult::NotRegularFile;
    } else {
        // One byte past the size (and the bound) tells a file that grew meanwhile.
        content.resize(static_cast<size_t>(std::min<uint64_t>(maxBytes, static_cast<uint64_t>(info.st_size))) + 1);
        // Example: maxBytes and st_size both 1048576 give a 1048577-byte buffer; receiving all of
        // it means the file grew past the bound.
        size_t filled = 0;
        while (filled < content.size()) {
            const ssize_t got = ::read(descriptor, content.data() + filled, content.size() - filled);
            // Interrupted reads are retried.
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                result = ReadResult::Failed;
                break;
            }
            // End of file: a file that shrank meanwhile yields fewer bytes.
            if (got == 0) {
                break;
            }
            filled += static_cast<size_t>(got);
        }
        content.resize(filled);
        if (result == ReadResult::Ok && filled > maxBytes) {
            result = ReadResult::TooLarge;
        }
    }
    // errno is kept across close so that callers such as UserConfig::load can report why a Failed
    // read failed.
    const int error = errno;
    ::close(descriptor);
    errno = error;
    if (result != ReadResult::Ok) {
        // Partial bytes are dropped, so callers see content only when the result is Ok.
        content.clear();
    }
    return result;
}

} // namespace Qvk
