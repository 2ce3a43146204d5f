/*
 * Saves projects by serialising them fully into memory and then replacing the target file, rather
 * than writing into the target directly. SaveProject and ExportViza each fill a format object from
 * the project, write it to a ByteArrayWriteStream and hand the bytes to WriteFileReplacing.
 * WriteFileReplacing creates a uniquely named temporary file beside the resolved target, writes
 * and fsyncs it, renames it over the target and syncs the folder. Every failure is reported
 * through failSave, which fills the caller's exception or logs, and returns false.
 */
#include "qvkeditor/files/ProjectFileSaver.h"

#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/platform/PlatformFile.h"
#include "orvcore/string/U8String.h"
#include "qvkeditor/files/ByteArrayWriteStream.h"
#include "qvkeditor/files/QvpProjectFile.h"
#include "qvkeditor/files/ReplacedFile.h"
#include "qvkeditor/files/VizaProjectFile.h"
#include "qvkeditor/project/Project.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qvk {

namespace {

// Reports a failure into *exception when the caller passed one, otherwise to the console log. It
// always returns false so callers can return its result directly.
bool failSave(Orv::SException* exception, short code, const Orv::U8String& message) {
    if (exception != nullptr) {
        *exception = Orv::SException(code, message.data());
    } else {
        Orv::SConsole::Get()->log(message, Orv::ELogType::Error);
    }
    return false;
}

// Builds the message from the failing step and the strerror text for error, e.g. step "closing" on
// "a.qvp" gives 'Cannot save "a.qvp": closing failed (...)'.
bool failSystem(Orv::SException* exception, const char* step, const std::string& path, int error) {
    return failSave(exception, ProjectFileSaver::ErrorFileSystem,
                    Orv::U8String::Format("Cannot save \"%s\": %s failed (%s). The previous file is unchanged.",
                                          path.c_str(), step, std::strerror(error)));
}

// Writes everything, going on after partial writes and interrupted calls.
bool writeAll(int descriptor, const uint8_t* data, size_t size, int& error) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        // A write that takes no bytes while some remain would loop forever, so it is reported as
        // ENOSPC instead.
        if (written == 0) {
            error = ENOSPC;
            return false;
        }
        // A partial write advances past the bytes taken, e.g. 100 bytes with 60 written leaves 40
        // for the next call.
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool ProjectFileSaver::WriteFileReplacing(const Orv::U8String& path, const void* data, size_t size,
                                          Orv::SException* exception) {
    const std::string given = Orv::Platform::NativePath(path.data());
    // An empty native path is refused before any file is looked at.
    if (given.empty()) {
        return failSave(exception, ErrorFileSystem, "Cannot save: no file name was given.");
    }
    // Links are resolved first, so the checks, the temporary file and the rename all act on the
    // file the link points to, and the link itself stays.
    const std::string target = ReplacedFile::ResolveLinks(given);
    if (Orv::Platform::IsDirectory(target)) {
        return failSystem(exception, "replacing the file", target, EISDIR);
    }
    // The rename below would replace a read-only file as easily as any other (it needs only the folder's
    // permission): refuse it, as writing into it would be refused.
    struct stat existing {};
    // A failed stat is taken as "no file yet": the two checks below apply only to an existing
    // target, and otherwise a new file is simply created.
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    // A device, pipe or socket cannot be replaced by a file: the rename would swap the node itself away.
    if (exists && !S_ISREG(existing.st_mode)) {
        return failSave(
            exception, ErrorFileSystem,
            Orv::U8String::Format("Cannot save \"%s\": it is not a regular file. It is unchanged.", target.c_str()));
    }
    if (exists && ReplacedFile::IsMarkedReadOnly(existing)) {
        return failSave(
            exception, ErrorFileSystem,
            Orv::U8String::Format("Cannot save \"%s\": the file is read-only. The previous file is unchanged.",
                                  target.c_str()));
    }

    // A new file beside the target, so that the final rename stays inside one file system.
    static std::atomic<unsigned> counter{0};
    std::string temporary;
    int descriptor = -1;
    // With O_EXCL each open either creates a new file or fails. Only EEXIST, a name already taken,
    // moves on to the next counter value, for up to 100 names; any other error stops at once.
    for (int attempt = 0; attempt < 100 && descriptor < 0; ++attempt) {
        // The process id and a per-process counter make the name, e.g. target song.qvp in process
        // 123 gives song.qvp.saving-123-0, then song.qvp.saving-123-1.
        temporary = target + ".saving-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
        descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (descriptor < 0 && errno != EEXIST) {
            return failSystem(exception, "creating a temporary file", target, errno);
        }
    }
    if (descriptor < 0) {
        return failSystem(exception, "creating a temporary file", target, EEXIST);
    }

    // The saved file keeps the permissions the user gave the old one.
    struct stat old {};
    // This applies only when the target exists; a new target keeps the 0666 given to open, less
    // the umask. The mask 07777 keeps the permission, setuid, setgid and sticky bits and drops the
    // file-type bits.
    if (::stat(target.c_str(), &old) == 0) {
        ::fchmod(descriptor, old.st_mode & 07777);
    }

    int error = 0;
    // step names the first step that failed, and later steps are skipped. close still runs after a
    // failed write so the descriptor is released, but its error is reported only when nothing
    // failed earlier.
    const char* step = nullptr;
    if (!writeAll(descriptor, static_cast<const uint8_t*>(data), size, error)) {
        step = "writing";
    } else if (::fsync(descriptor) != 0) {
        error = errno;
        step = "flushing to the disk";
    }
    if (::close(descriptor) != 0 && step == nullptr) {
        error = errno;
        step = "closing";
    }
    // The rename happens only after the data has been flushed to the disk, so the target holds
    // either the complete old content or the complete new content.
    if (step == nullptr && ::rename(temporary.c_str(), target.c_str()) != 0) {
        error = errno;
        step = "replacing the file";
    }
    // Any failure removes the temporary file; the target has not been touched by then.
    if (step != nullptr) {
        ::unlink(temporary.c_str());
        return failSystem(exception, step, target, error);
    }
    // The folder sync follows the rename so the new directory entry reaches the disk; the save
    // already counts as done, so its result does not change the return.
    ReplacedFile::SyncFolder(target);
    return true;
}

bool ProjectFileSaver::SaveProject(Project& project, const Orv::U8String& path, SaveKind kind,
                                   Orv::SException* exception) {
    // The whole file is serialised into memory first, so validation and format errors stop the
    // save before anything on disk is touched.
    QvpProjectFile file;
    // The second argument tells writeProjectFile whether this is an autosave.
    project.writeProjectFile(&file, kind == SaveKind::Autosave);
    ByteArrayWriteStream stream;
    if (!file.write(&stream, exception)) {
        return false;
    }
    if (!WriteFileReplacing(path, stream.bytes().data(), stream.bytes().size(), exception)) {
        return false;
    }
    // Only a successful Normal save clears the modified flag; autosaves and every failure return
    // above leave it as it was.
    if (kind == SaveKind::Normal) {
        project.clearModified();
    }
    return true;
}

// Follows the same path as SaveProject but with the text format, and it never touches the modified
// flag.
bool ProjectFileSaver::ExportViza(Project& project, const Orv::U8String& path, Orv::SException* exception) {
    VizaProjectFile file;
    project.writeVizaProjectFile(&file);
    ByteArrayWriteStream stream;
    if (!file.write(&stream, exception)) {
        return false;
    }
    return WriteFileReplacing(path, stream.bytes().data(), stream.bytes().size(), exception);
}

} // namespace Qvk
