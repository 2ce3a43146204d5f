/*
 * Finds which of a list of paths some other process of the same user is running as its program or
 * has mapped into memory. FirstFileInUse first stats and resolves each path, then walks the
 * numeric folders of /proc, skipping its own process and those owned by other users. For each
 * process it adds the device and inode of the executable, and through AddMappedFiles every file
 * named in its maps file, to one CUsedFiles. Each target is then matched by (device, inode) or by
 * (inode, resolved path), and the lowest matching index is returned.
 */
#include "setup/installer/FilesInUse.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace Setup {

namespace {

using CFileId = std::pair<dev_t, ino_t>;

struct CUsedFiles {
    // Device and inode pairs, from stat of each process's exe link and from the device column of
    // maps.
    std::set<CFileId> ids;
    // Some file systems (btrfs subvolumes, overlays) show another device number in maps than stat gives:
    // such mappings are matched by inode and path.
    std::set<std::pair<ino_t, std::string>> paths;
};

// The files one process has mapped, from the device, inode and path columns of /proc/<pid>/maps.
void AddMappedFiles(const std::string& maps, CUsedFiles& used) {
    std::ifstream in(maps);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string range, permissions, offset, device;
        unsigned long long inode = 0;
        // Anonymous mappings such as heap and stack have inode 0 and are skipped, as are lines
        // with fewer than five fields.
        if (!(fields >> range >> permissions >> offset >> device >> inode) || inode == 0) {
            continue;
        }
        unsigned major = 0;
        unsigned minor = 0;
        // The device column is hex major:minor; for example "fd:01" gives major 253 and minor 1,
        // which makedev joins into the dev_t that stat reports.
        if (std::sscanf(device.c_str(), "%x:%x", &major, &minor) != 2) {
            continue;
        }
        used.ids.insert({makedev(major, minor), static_cast<ino_t>(inode)});
        std::string path;
        // The rest of the line after the blanks is the path; it is read whole because a path may
        // contain spaces.
        std::getline(fields >> std::ws, path);
        if (!path.empty()) {
            used.paths.insert({static_cast<ino_t>(inode), path});
        }
    }
}

} // namespace

std::optional<std::size_t> FirstFileInUse(const std::vector<std::string>& paths) {
    struct CTarget {
        CFileId id;
        std::string resolved;
    };
    // Holds one slot per input path, kept in step with `paths` so that the returned index points
    // back into it. An empty slot is a path that is not a regular file or cannot be resolved.
    std::vector<std::optional<CTarget>> targets;
    bool any = false;
    for (const std::string& path : paths) {
        struct stat info {};
        char* resolved = nullptr;
        // stat follows symlinks, so a link to a running program matches its target's device and
        // inode, and realpath gives the path in the form maps shows it.
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            (resolved = realpath(path.c_str(), nullptr)) != nullptr) {
            targets.emplace_back(CTarget{{info.st_dev, info.st_ino}, resolved});
            // realpath allocated the buffer with malloc, so it is freed once it has been copied
            // into the string.
            std::free(resolved);
            any = true;
        } else {
            targets.emplace_back();
        }
    }
    // With no existing target there is nothing to match, so the /proc scan is skipped.
    if (!any) {
        return std::nullopt;
    }
    CUsedFiles used;
    const uid_t user = getuid();
    const std::string self = std::to_string(getpid());
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* entry = readdir(proc)) {
            const std::string pid = entry->d_name;
            // Only all-digit entries are process folders. This process is left out so that the
            // installer's own mappings do not count.
            if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos || pid == self) {
                continue;
            }
            const std::string folder = "/proc/" + pid;
            struct stat owner {};
            // The owner of /proc/<pid> is the process's user.
            if (stat(folder.c_str(), &owner) != 0 || owner.st_uid != user) {
                continue;
            }
            struct stat program {};
            if (stat((folder + "/exe").c_str(), &program) == 0) {
                used.ids.insert({program.st_dev, program.st_ino});
            }
            AddMappedFiles(folder + "/maps", used);
        }
        closedir(proc);
    }
    // Targets are checked in input order, so the first match is the lowest index.
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (targets[i] && (used.ids.count(targets[i]->id) != 0 ||
                           used.paths.count({targets[i]->id.second, targets[i]->resolved}) != 0)) {
            return i;
        }
    }
    return std::nullopt;
}

} // namespace Setup
