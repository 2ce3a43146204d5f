/*
 * Registers an installed folder with the user's desktop: the install record, the .qvp MIME type
 * and its icon, the program's icons in the hicolor theme, the menu entries and the desktop
 * launchers. DesktopPathsFromEnvironment works out the data, config and desktop folders. The text
 * builders below produce each file's content, with QuoteExecArgument, EscapeDesktopValue and
 * FileUrl fitting paths into desktop-entry values. WriteRegistryAndShortcuts merges in what an
 * earlier record says was created and works out every target path. It makes the folders and writes
 * a record naming all of them before anything else, then writes the other files atomically and
 * runs the desktop database tools found on PATH.
 */
#include "setup/installer/Registration.h"

#include "orvcore/platform/FindOnPath.h"
#include "orvcore/platform/UserFolders.h"
#include "setup/installer/CFolderPicker.h"
#include "setup/installer/InstallFiles.h"
#include "setup/installer/InstalledRecord.h"
#include "setup/installer/JsonStrings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace Setup {

namespace {

constexpr const char* kProgramEntry = "quavertonwick.desktop";
constexpr const char* kUninstallEntry = "quavertonwick-uninstall.desktop";
constexpr const char* kReadmeLink = "Quavertonwick-使用说明.desktop";
constexpr const char* kMimeXml = "quavertonwick.xml";
// The size folder for the .qvp type's icon; that icon is written at this one size only.
constexpr const char* kIconSize = "48x48";
// The program's icon: its name in the hicolor theme, the sizes the archive carries it in
// (resources/icons/quavertonwick-<size>.png) and its drawing (for the theme's "scalable" folder).
constexpr const char* kAppIcon = "quavertonwick";
// Each size n is read from resources/icons/quavertonwick-n.png in the installation and written as
// nxn/apps/quavertonwick.png under hicolor.
constexpr int kAppIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
constexpr const char* kAppIconDrawing = "resources/icon_window_logo_1.svg";

// An unset or relative value counts as unset; XDG_CONFIG_HOME=cfg gives "".
std::string AbsoluteVariable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// IsFolder follows symlinks, while Exists uses lstat, so a dangling link still counts as existing.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// XDG_DESKTOP_DIR from user-dirs.dirs: a line XDG_DESKTOP_DIR="$HOME/Desktop" or an absolute path.
std::string DesktopFromUserDirs(const std::string& configHome, const std::string& home) {
    std::ifstream in(configHome + "/user-dirs.dirs");
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_DESKTOP_DIR=\"";
        // Only lines that start with the key and end in a quote are taken, so commented-out lines
        // beginning with "#" are passed over.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0) {
            // With home "/home/u", "$HOME/Desktop" gives "/home/u/Desktop"; substr(5) drops the
            // five characters of "$HOME".
            value = home + value.substr(5);
        }
        // The first matching line decides, even when its value is relative and so turns into "".
        return value.empty() || value[0] != '/' ? std::string() : value;
    }
    return "";
}

std::string JsonQuote(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", byte);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonArray(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) {
        // Puts each item on its own line, indented four spaces, with the closing bracket indented
        // two; an empty list gives "[]".
        out += (i == 0 ? "\n    " : ",\n    ") + JsonQuote(items[i]);
    }
    return out + (items.empty() ? "]" : "\n  ]");
}

// Runs a desktop tool found on PATH and waits for it, pointed at the folders registered into; its result is
// not looked at.
void RunIfPresent(std::vector<std::string> arguments, const CDesktopPaths& paths) {
    const std::string program = Orv::Platform::FindOnPath(arguments[0]);
    // When FindOnPath finds nothing, the tool is skipped without a message.
    if (program.empty()) {
        return;
    }
    arguments[0] = program;
    // The tool is pointed at the data and config folders chosen here, which may be defaults rather
    // than values taken from the environment.
    RunProgram(arguments, {"XDG_DATA_HOME=" + paths.dataHome, "XDG_CONFIG_HOME=" + paths.configHome});
}

} // namespace

CDesktopPaths DesktopPathsFromEnvironment() {
    // The program finds its install record and data by the same rule.
    const std::string home = Orv::Platform::UserHomeFolder();
    CDesktopPaths paths;
    paths.dataHome = Orv::Platform::UserDataHome();
    // The config folder is an absolute XDG_CONFIG_HOME, else ~/.config, else "" when there is no
    // home folder.
    paths.configHome = AbsoluteVariable("XDG_CONFIG_HOME");
    if (paths.configHome.empty() && !home.empty()) {
        paths.configHome = home + "/.config";
    }
    // The desktop is looked up in order: an absolute XDG_DESKTOP_DIR, then user-dirs.dirs, then
    // ~/Desktop.
    std::string desktop = AbsoluteVariable("XDG_DESKTOP_DIR");
    if (desktop.empty()) {
        desktop = DesktopFromUserDirs(paths.configHome, home);
    }
    if (desktop.empty() && !home.empty()) {
        desktop = home + "/Desktop";
    }
    // Trailing slashes are dropped, keeping "/" itself, so "/home/u/" compares equal to the home
    // folder "/home/u" below.
    while (desktop.size() > 1 && desktop.back() == '/') {
        desktop.pop_back();
    }
    // A desktop folder set to the home folder itself means there is no desktop.
    if (IsFolder(desktop) && desktop != home) {
        paths.desktopDir = desktop;
    }
    // desktopDir stays empty unless the folder exists, and that alone decides whether desktop
    // launchers are written.
    return paths;
}

std::string QuoteExecArgument(std::string_view argument) {
    std::string out = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            out += '\\';
        }
        out += c;
        if (c == '%') {
            out += '%';
        }
    }
    return out + "\"";
}

// Applied after QuoteExecArgument, so its backslashes are doubled again: a "$" in a path is
// written to the file as \\$.
std::string EscapeDesktopValue(std::string_view value) {
    std::string out;
    for (const char c : value) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Percent-encodes every byte except ASCII letters, digits, "-", ".", "_", "~" and "/", in
// upper-case hex. A space becomes %20, and each byte of a multi-byte UTF-8 character is encoded
// separately.
std::string FileUrl(std::string_view path) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "file://";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~' || c == '/') {
            out += c;
        } else {
            out += '%';
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        }
    }
    return out;
}

// The %f after the quoted program lets the desktop pass one opened file, such as a .qvp project,
// as its argument.
std::string ProgramDesktopEntry(const std::string& folder) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Quavertonwick\n"
           "Exec=" +
           EscapeDesktopValue(QuoteExecArgument(folder + "/Quavertonwick") + " %f") +
           "\n"
           "Path=" +
           EscapeDesktopValue(folder) +
           "\n"
           "Icon=" +
           std::string(kAppIcon) +
           "\n"
           "Terminal=false\n"
           "MimeType=" +
           std::string(kProjectMimeType) +
           ";\n"
           "Categories=AudioVideo;Audio;\n";
}

std::string UninstallDesktopEntry(const std::string& folder) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=Quavertonwick-拆卸\n"
           "Comment=Quavertonwick-Uninstall\n"
           "Exec=" +
           EscapeDesktopValue(QuoteExecArgument(folder + "/Uninstall")) +
           "\n"
           // Menus hide the entry while there is no such program.
           "TryExec=" +
           EscapeDesktopValue(folder + "/Uninstall") +
           "\n"
           "Path=" +
           EscapeDesktopValue(folder) +
           "\n"
           "Icon=" +
           std::string(kAppIcon) +
           "\n"
           "Terminal=false\n"
           "Categories=AudioVideo;Audio;\n";
}

std::string ReadmeDesktopLink(const std::string& folder) {
    return "[Desktop Entry]\n"
           "Type=Link\n"
           "Version=1.0\n"
           "Name=Quavertonwick-使用说明\n"
           "Comment=Quavertonwick-Readme\n"
           "URL=" +
           EscapeDesktopValue(FileUrl(folder + "/readme.txt")) + "\n";
}

// Ties the *.qvp glob to kProjectMimeType and names the icon that is written under mimetypes.
std::string ProjectMimeXml() {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           std::string(kProjectMimeType) +
           "\">\n"
           "    <comment>Quavertonwick Project File</comment>\n"
           "    <icon name=\"application-x-quavertonwick-project\"/>\n"
           "    <glob pattern=\"*.qvp\"/>\n"
           "  </mime-type>\n"
           "</mime-info>\n";
}

// createdFolders is taken by value and grows with earlier and new folders. *recordWritten stays
// false until the record is in place, which lets the caller tell a failure before the record from
// one after it.
bool WriteRegistryAndShortcuts(const std::string& folder, const CVersion& version, const CDesktopPaths& paths,
                               std::vector<std::string> createdFolders, bool* recordWritten) {
    if (recordWritten != nullptr) {
        *recordWritten = false;
    }
    if (paths.dataHome.empty()) {
        std::fprintf(stderr, "no data folder (HOME and XDG_DATA_HOME are not set)\n");
        return false;
    }
    const std::string recordFolder = paths.dataHome + "/Quavertonwick";
    const std::string recordPath = recordFolder + "/install.json";
    // What a first install created is still the installation's after a repair or update.
    std::vector<std::string> createdFiles;
    if (const auto earlier = ReadInstallRecord(recordPath)) {
        if (const auto it = earlier->stringArrays.find("CreatedFolders"); it != earlier->stringArrays.end()) {
            // Earlier folders go first, so they keep their place ahead of this run's in the made
            // order.
            createdFolders.insert(createdFolders.begin(), it->second.begin(), it->second.end());
        }
        if (const auto it = earlier->stringArrays.find("CreatedFiles"); it != earlier->stringArrays.end()) {
            // Files that an earlier run recorded as created stay recorded, even though they exist
            // now.
            createdFiles = it->second;
        }
    }

    // Every folder and file this registration writes is known first: the record names them all and is
    // written first, so that whatever follows can be removed again even if it fails part way.
    const std::string mimePackages = paths.dataHome + "/mime/packages";
    const std::string mimeXml = mimePackages + "/" + kMimeXml;
    const std::string iconFolder = paths.dataHome + "/icons/hicolor/" + kIconSize + "/mimetypes";
    const std::string icon = iconFolder + "/application-x-quavertonwick-project.png";
    // The program's icon, each size in its folder of the hicolor theme: (archive file, installed file).
    const std::string hicolor = paths.dataHome + "/icons/hicolor";
    std::vector<std::pair<std::string, std::string>> appIcons;
    for (const int size : kAppIconSizes) {
        const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
        appIcons.emplace_back("resources/icons/" + std::string(kAppIcon) + "-" + std::to_string(size) + ".png",
                              hicolor + "/" + sizeName + "/apps/" + kAppIcon + ".png");
    }
    appIcons.emplace_back(kAppIconDrawing, hicolor + "/scalable/apps/" + std::string(kAppIcon) + ".svg");
    std::vector<std::string> icons = {icon};
    for (const auto& [source, installed] : appIcons) {
        icons.push_back(installed);
    }
    const std::string applications = paths.dataHome + "/applications";
    std::vector<std::string> desktopFiles = {applications + "/" + kProgramEntry, applications + "/" + kUninstallEntry};
    if (!paths.desktopDir.empty()) {
        desktopFiles.push_back(paths.desktopDir + "/" + kProgramEntry);
        desktopFiles.push_back(paths.desktopDir + "/" + kReadmeLink);
    }
    const std::string mimeApps = paths.configHome.empty() ? "" : paths.configHome + "/mimeapps.list";
    std::vector<std::string> madeNow;
    // Folders are made before the record is written so that the ones made now can be listed in it.
    // configHome is made because mimeapps.list lives there.
    for (const std::string& made : {recordFolder, mimePackages, iconFolder, applications, paths.configHome}) {
        if (!made.empty()) {
            CreateDirectoryChain(made, &madeNow);
        }
    }
    for (const auto& [source, installed] : appIcons) {
        // Makes the folder part of each icon path, such as .../hicolor/48x48/apps.
        CreateDirectoryChain(installed.substr(0, installed.rfind('/')), &madeNow);
    }
    createdFolders.insert(createdFolders.end(), madeNow.begin(), madeNow.end());
    // mimeapps.list counts as created only when it does not exist yet and is not already listed.
    if (!mimeApps.empty() && !Exists(mimeApps) &&
        std::find(createdFiles.begin(), createdFiles.end(), mimeApps) == createdFiles.end()) {
        createdFiles.push_back(mimeApps);
    }
    // Unique, in the order made: the uninstaller removes them innermost first.
    std::vector<std::string> folders;
    // A folder that is both in the earlier record and made again now appears once, at its first
    // place.
    std::set<std::string> seen;
    for (const std::string& created : createdFolders) {
        if (seen.insert(created).second) {
            folders.push_back(created);
        }
    }
    // Every path the later steps may write is named here, so the uninstaller can find them even if
    // a step fails; MimeAppsList is "" when there is no config folder.
    const std::string record =
        "{\n"
        "  \"DisplayIcon\": " +
        JsonQuote(folder + "/Quavertonwick") + ",\n  \"DisplayName\": \"Quavertonwick\",\n" +
        "  \"Version\": " + JsonQuote(VersionText(version)) + ",\n" + "  \"Publisher\": " + JsonQuote(kPublisher) +
        ",\n" + "  \"InstallLocation\": " + JsonQuote(folder) + ",\n" +
        "  \"UninstallString\": " + JsonQuote(folder + "/Uninstall") + ",\n" +
        "  \"DesktopFiles\": " + JsonArray(desktopFiles) + ",\n" + "  \"MimeFiles\": " + JsonArray({mimeXml}) + ",\n" +
        "  \"Icons\": " + JsonArray(icons) + ",\n" + "  \"MimeAppsList\": " + JsonQuote(mimeApps) + ",\n" +
        "  \"CreatedFiles\": " + JsonArray(createdFiles) + ",\n" + "  \"CreatedFolders\": " + JsonArray(folders) +
        "\n}\n";
    if (!WriteFileAtomically(recordPath, record)) {
        // Only this run's folders are removed; the folders from an earlier record stay with it.
        std::fprintf(stderr, "cannot write the install record %s\n", recordPath.c_str());
        // Without a record nothing could remove these again.
        RemoveCreatedFolders(madeNow);
        return false;
    }
    if (recordWritten != nullptr) {
        *recordWritten = true;
    }

    // The .qvp association: the MIME type, its icon and the program as its default application. As with
    // the other platform's association keys, failures here do not fail the registration.
    if (!WriteFileAtomically(mimeXml, ProjectMimeXml())) {
        std::fprintf(stderr, "cannot write %s\n", mimeXml.c_str());
    }
    {
        // The type's icon is copied from the installed resources. If the source cannot be opened,
        // `in` is false and the write is skipped.
        std::ifstream in(folder + "/resources/qvp.png", std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        if (!in || !WriteFileAtomically(icon, bytes.str())) {
            std::fprintf(stderr, "cannot write %s\n", icon.c_str());
        }
    }
    // The program's icon, which the menu entries name; like the type's icon, a failure is only logged.
    for (const auto& [source, installed] : appIcons) {
        std::ifstream in(folder + "/" + source, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        // A missing source is only reported, and that one icon is left out.
        if (!in) {
            std::fprintf(stderr, "no %s in the installation: the icon %s is left out\n", source.c_str(),
                         installed.c_str());
        } else if (!WriteFileAtomically(installed, bytes.str())) {
            std::fprintf(stderr, "cannot write %s\n", installed.c_str());
        }
    }
    // The menu entries, the program as the type's default (which names its entry), and the desktop links
    // where the user has a desktop folder (launchers there must be executable to be trusted).
    bool ok = WriteFileAtomically(desktopFiles[0], ProgramDesktopEntry(folder)) &&
              WriteFileAtomically(desktopFiles[1], UninstallDesktopEntry(folder));
    // xdg-mime default runs only when there is a mimeapps.list path to record, and its outcome
    // does not change ok.
    if (!mimeApps.empty()) {
        RunIfPresent({"xdg-mime", "default", kProgramEntry, kProjectMimeType}, paths);
    }
    // Four desktop files mean a desktop folder was found. The launchers there are written only
    // after both menu entries succeed, and get mode 0755.
    if (ok && desktopFiles.size() == 4) {
        ok = WriteFileAtomically(desktopFiles[2], ProgramDesktopEntry(folder), 0755) &&
             WriteFileAtomically(desktopFiles[3], ReadmeDesktopLink(folder), 0755);
    }
    // The database tools run whatever happened above.
    RunIfPresent({"update-mime-database", paths.dataHome + "/mime"}, paths);
    RunIfPresent({"update-desktop-database", applications}, paths);
    if (!ok) {
        std::fprintf(stderr, "cannot write the desktop entries\n");
    }
    // ok covers the desktop entries only; MIME and icon failures were just logged.
    return ok;
}

} // namespace Setup
