/*
 * Undoes an installation from its install record. ReadInstallRecordLists gives the lists that the
 * other functions work from. files.list is split into names, and each name is deleted below the
 * install folder without following links under it. RemoveRegistration removes the menu entries,
 * desktop links, MIME file and icons, strips the program's default-application line from
 * mimeapps.list and reruns the cache tools. RemoveEmptyCreatedFolders then takes away the folders
 * the installs made once they are empty. Paths taken from the record are checked for form and file
 * name before use, and most failures are written to stderr while the removal goes on.
 */
#include "setup/uninstaller/Removal.h"

#include "orvcore/platform/FindOnPath.h"
#include "setup/installer/CFolderPicker.h"
#include "setup/installer/InstallFiles.h"
#include "setup/installer/InstalledRecord.h"
#include "setup/installer/JsonStrings.h"
#include "setup/installer/Registration.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace Setup {

namespace {

constexpr const char* kProgramEntry = "quavertonwick.desktop";

// Bytes below 0x20, and from 0x7F up, become \xHH so that logged names stay on one readable line;
// a tab becomes "\x09".
std::string Printable(std::string_view name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out;
}

// The stream is not touched by the copy, so *ok tells whether the file could be opened. An empty
// file gives "" with *ok true.
std::string ReadSmallFile(const std::string& path, bool* ok = nullptr) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (ok != nullptr) {
        *ok = static_cast<bool>(in);
    }
    return text.str();
}

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Gives "" both for a name without a slash and for a path directly under "/". Callers skip an
// empty result as no folder.
std::string Parent(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string() : path.substr(0, slash);
}

// The record is a file of the user's like any other: a path from it is only used when it is absolute, has
// no ".." part and names one of the files the installer writes.
bool IsRecordedFile(const std::string& path, std::initializer_list<std::string_view> names) {
    // Besides "/../" in the middle, any backslash rejects the path. A path ending in "/.." cannot
    // pass either, because its base name then fails the name check.
    if (path.empty() || path.front() != '/' || path.find("/../") != std::string::npos ||
        path.find('\\') != std::string::npos) {
        return false;
    }
    const std::string base = BaseName(path);
    return std::find(names.begin(), names.end(), base) != names.end();
}

// Requires at least one part below "/", and rejects any "." or ".." part: "/a/./b" fails, while
// "/a/b/" passes because its trailing empty part is allowed.
bool IsAbsoluteClean(const std::string& path) {
    if (path.size() < 2 || path.front() != '/') {
        return false;
    }
    for (size_t start = 1; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = std::string_view(path).substr(start, end - start);
        if (part == ".." || part == ".") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

void RemoveFile(const std::string& path) {
    // A file that is already gone counts as removed; other errors are only logged.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        std::fprintf(stderr, "cannot delete %s: %s\n", path.c_str(), std::strerror(errno));
    }
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsEmptyFolder(const std::string& path) {
    std::error_code error;
    // The error_code form turns an unreadable folder into false instead of an exception.
    return IsFolder(path) && std::filesystem::is_empty(path, error) && !error;
}

void RunToolIfPresent(const std::vector<std::string>& arguments) {
    std::vector<std::string> full = arguments;
    // The tool is resolved on PATH. When it is not found, nothing runs and nothing is reported.
    full[0] = Orv::Platform::FindOnPath(arguments[0]);
    if (!full[0].empty()) {
        RunProgram(full);
    }
}

} // namespace

std::optional<CInstallRecordLists> ReadInstallRecordLists(const std::string& path) {
    const auto json = ReadInstallRecord(path);
    if (!json) {
        return std::nullopt;
    }
    auto string = [&](const char* key) {
        const auto it = json->strings.find(key);
        return it == json->strings.end() ? std::string() : it->second;
    };
    auto list = [&](const char* key) {
        const auto it = json->stringArrays.find(key);
        return it == json->stringArrays.end() ? std::vector<std::string>() : it->second;
    };
    CInstallRecordLists record;
    record.location = string("InstallLocation");
    // Only InstallLocation is required; any other missing key gives an empty string or list.
    if (record.location.empty()) {
        return std::nullopt;
    }
    record.desktopFiles = list("DesktopFiles");
    record.mimeFiles = list("MimeFiles");
    record.icons = list("Icons");
    record.mimeAppsList = string("MimeAppsList");
    record.createdFiles = list("CreatedFiles");
    record.createdFolders = list("CreatedFolders");
    return record;
}

// Only lines ended by a line feed become names, and carriage returns are dropped wherever they
// appear, so "a\r\nb\n" gives "a" and "b".
std::vector<std::string> ParseFileList(std::string_view bytes) {
    std::vector<std::string> names;
    std::string line;
    for (const char c : bytes) {
        if (c == '\r') {
            continue;
        }
        if (c == '\n') {
            names.push_back(std::move(line));
            line.clear();
        } else {
            line += c;
        }
    }
    return names;
}

bool IsSafeListName(std::string_view name) {
    if (!IsSafeEntryName(name)) {
        return false;
    }
    return std::none_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Returns true when the file is gone or was never there, including when a folder on the way is
// missing. Returns false for an unsafe name, an unopenable install folder, a path part that cannot
// be opened as a real folder, or a failed delete.
bool RemoveListedFile(const std::string& folder, const std::string& name) {
    if (!IsSafeListName(name)) {
        std::fprintf(stderr, "files.list: skipped the unsafe name \"%s\"\n", Printable(name).c_str());
        return false;
    }
    // The install folder itself may be reached through a link the user made; below it, nothing is followed.
    int parent = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        return false;
    }
    size_t start = 0;
    for (size_t slash; (slash = name.find('/', start)) != std::string::npos; start = slash + 1) {
        const std::string part = name.substr(start, slash - start);
        // O_NOFOLLOW together with O_DIRECTORY makes a link or a plain file in a folder position
        // fail. A name like "lib/a.so" therefore cannot lead outside the install folder.
        const int next = openat(parent, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        close(parent);
        if (next < 0) {
            if (errno != ENOENT) {
                std::fprintf(stderr, "files.list: skipped \"%s\": \"%s\" is not a folder of the installation\n",
                             name.c_str(), part.c_str());
                return false;
            }
            // A missing folder on the way means its contents are gone too.
            return true;
        }
        parent = next;
    }
    const std::string leaf = name.substr(start);
    bool gone = true;
    // With flags 0, unlinkat removes a file or a link itself, never its target, and does not
    // remove folders.
    if (unlinkat(parent, leaf.c_str(), 0) != 0 && errno != ENOENT) {
        std::fprintf(stderr, "cannot delete %s: %s\n", name.c_str(), std::strerror(errno));
        gone = false;
    }
    close(parent);
    return gone;
}

// Drops only the lines of the [Default Applications] section whose key is the MIME type and whose
// value is exactly the desktop file. "x=quavertonwick.desktop;" is dropped, while
// "x=quavertonwick.desktop;other.desktop;" is kept. Every other line is copied with its own line
// ending.
std::string WithoutDefaultApplication(std::string_view text, std::string_view mimeType, std::string_view desktopFile) {
    std::string out;
    bool inDefaults = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        const std::string_view line = text.substr(start, end - start);
        start = end;
        std::string_view content = line;
        while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
            content.remove_suffix(1);
        }
        if (!content.empty() && content.front() == '[') {
            // Any section header switches the state, so only lines under that exact header are
            // candidates.
            inDefaults = content == "[Default Applications]";
        } else if (inDefaults) {
            const size_t equals = content.find('=');
            if (equals != std::string_view::npos) {
                std::string_view key = content.substr(0, equals);
                std::string_view value = content.substr(equals + 1);
                while (!key.empty() && key.back() == ' ') {
                    key.remove_suffix(1);
                }
                while (!value.empty() && value.front() == ' ') {
                    value.remove_prefix(1);
                }
                while (!value.empty() && (value.back() == ';' || value.back() == ' ')) {
                    value.remove_suffix(1);
                }
                if (key == mimeType && value == desktopFile) {
                    continue;
                }
            }
        }
        out += line;
    }
    return out;
}

// True when every line is blank, a comment or a section header; empty text is also true.
bool HasNoKeys(std::string_view text) {
    std::istringstream lines{std::string(text)};
    for (std::string line; std::getline(lines, line);) {
        const size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos && line[first] != '#' && line[first] != '[') {
            return false;
        }
    }
    return true;
}

// Each list is filtered before anything is deleted. Cache tools run afterwards for each folder
// touched, and folders recorded as created are removed once the program's files have left them.
void RemoveRegistration(const CInstallRecordLists& record) {
    const std::set<std::string> createdFolders(record.createdFolders.begin(), record.createdFolders.end());
    // Menu entries and desktop links.
    std::set<std::string> applicationFolders;
    for (const std::string& file : record.desktopFiles) {
        if (!IsRecordedFile(file,
                            {kProgramEntry, "quavertonwick-uninstall.desktop", "Quavertonwick-使用说明.desktop"})) {
            std::fprintf(stderr, "install record: skipped the desktop file \"%s\"\n", Printable(file).c_str());
            continue;
        }
        RemoveFile(file);
        // The menu entries' folder has a desktop database; the desktop folder has none.
        if (BaseName(Parent(file)) == "applications") {
            applicationFolders.insert(Parent(file));
        }
    }
    // The file type and its icon.
    std::set<std::string> mimeFolders;
    for (const std::string& file : record.mimeFiles) {
        // The MIME file must sit in a "packages" folder, because its grandparent is taken as the
        // MIME database: ".../mime/packages/quavertonwick.xml" gives ".../mime".
        if (!IsRecordedFile(file, {"quavertonwick.xml"}) || BaseName(Parent(file)) != "packages") {
            std::fprintf(stderr, "install record: skipped the MIME file \"%s\"\n", Printable(file).c_str());
            continue;
        }
        RemoveFile(file);
        mimeFolders.insert(Parent(Parent(file)));
    }
    for (const std::string& file : record.icons) {
        if (!IsRecordedFile(file,
                            {"application-x-quavertonwick-project.png", "quavertonwick.png", "quavertonwick.svg"})) {
            std::fprintf(stderr, "install record: skipped the icon \"%s\"\n", Printable(file).c_str());
            continue;
        }
        RemoveFile(file);
    }
    // The program as the type's default, only while the line still names it.
    if (IsRecordedFile(record.mimeAppsList, {"mimeapps.list"})) {
        bool read = false;
        const std::string text = ReadSmallFile(record.mimeAppsList, &read);
        if (read) {
            const std::string kept = WithoutDefaultApplication(text, kProjectMimeType, kProgramEntry);
            // The file is deleted only when the install created it; otherwise the user's other
            // lines are kept.
            const bool madeByInstall = std::find(record.createdFiles.begin(), record.createdFiles.end(),
                                                 record.mimeAppsList) != record.createdFiles.end();
            if (madeByInstall && HasNoKeys(kept)) {
                RemoveFile(record.mimeAppsList);
            } else if (kept != text) {
                struct stat info {};
                // The rewrite keeps the file's permission bits, and 0644 is used when stat fails.
                const unsigned mode = stat(record.mimeAppsList.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0644;
                if (!WriteFileAtomically(record.mimeAppsList, kept, mode)) {
                    std::fprintf(stderr, "cannot rewrite %s\n", record.mimeAppsList.c_str());
                }
            }
        }
    }
    // The caches are regenerated; a cache folder the install made goes when no other program's file is in it.
    for (const std::string& mime : mimeFolders) {
        if (mime.empty() || !IsFolder(mime)) {
            continue;
        }
        RunToolIfPresent({"update-mime-database", mime});
        const std::string packages = mime + "/packages";
        // A MIME folder the install created goes entirely, caches included, when its packages
        // folder is absent or empty, since everything else in it can be regenerated.
        if (createdFolders.count(mime) != 0 && (!IsFolder(packages) || IsEmptyFolder(packages))) {
            std::error_code error;
            std::filesystem::remove_all(mime, error);
            if (error) {
                std::fprintf(stderr, "cannot remove %s: %s\n", mime.c_str(), error.message().c_str());
            }
        }
    }
    for (const std::string& applications : applicationFolders) {
        if (applications.empty() || !IsFolder(applications)) {
            continue;
        }
        RunToolIfPresent({"update-desktop-database", applications});
        if (createdFolders.count(applications) == 0) {
            continue;
        }
        std::error_code error;
        bool onlyCache = true;
        // An empty folder leaves onlyCache true; the delete of mimeinfo.cache then meets ENOENT
        // quietly before rmdir.
        for (const auto& entry : std::filesystem::directory_iterator(applications, error)) {
            onlyCache = onlyCache && entry.path().filename() == "mimeinfo.cache";
        }
        if (!error && onlyCache) {
            RemoveFile(applications + "/mimeinfo.cache");
            rmdir(applications.c_str());
        }
    }
}

// Failures are silent: a folder that still holds anything stays, and paths that are not absolute
// or hold "." or ".." parts are skipped.
void RemoveEmptyCreatedFolders(const std::vector<std::string>& folders) {
    std::vector<std::string> ordered;
    for (const std::string& folder : folders) {
        if (IsAbsoluteClean(folder)) {
            ordered.push_back(folder);
        }
    }
    auto depth = [](const std::string& path) { return std::count(path.begin(), path.end(), '/'); };
    // Deepest first, so children go before their parents: "/h/a/b" (three slashes) is tried before
    // "/h/a". The stable sort keeps the listed order among folders of equal depth.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [&](const std::string& a, const std::string& b) { return depth(a) > depth(b); });
    for (const std::string& folder : ordered) {
        // rmdir takes only an empty folder, and never follows a link.
        rmdir(folder.c_str());
    }
}

} // namespace Setup
