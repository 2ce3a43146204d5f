/*
 * Keeps the recent-projects list as a text file in the user's data folder, with nothing cached
 * between calls. Read loads the file's bytes and passes them to Parse, which splits them into
 * lines. Add reads the list from disk, moves or inserts the path at the front, trims it and writes
 * the whole text back. Clear writes an empty text.
 */
#include "app/services/RecentProjects.h"

#include "app/services/UserDataFolder.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SFile.h"
#include "orvcore/log/SConsole.h"

#include <cstring>
#include <string>
#include <vector>

namespace Qvk {

namespace {

constexpr const char* FileName = "RecentProjects.list";

bool write(const Orv::U8String& dataFolder, const Orv::U8String& text) {
    // With no data folder there is nowhere to write; this counts as a failed write but is not
    // logged.
    if (dataFolder.empty()) {
        return false;
    }
    Orv::SException error;
    // size() counts the terminating zero, which is left out of the file.
    if (!UserDataFolder::WriteFile(dataFolder, FileName, text.data(), text.size() - 1, &error)) {
        Orv::SConsole::Get()->log(Orv::U8String::Format("RecentProjects.list: write failed: %s", error.message()),
                                  Orv::ELogType::Error);
        return false;
    }
    return true;
}

} // namespace

Orv::SArray<Orv::U8String> RecentProjects::Read(const Orv::U8String& dataFolder) {
    std::vector<uint8_t> content;
    if (dataFolder.empty() ||
        Orv::SFile::ReadAll(UserDataFolder::Join(dataFolder, FileName).data(), content) != Orv::SFile::ReadResult::Ok) {
        return {};
    }
    // Going through c_str ends the text at the first zero byte in the file.
    const std::string bytes(content.begin(), content.end());
    return Parse(Orv::U8String(bytes.c_str()));
}

Orv::SArray<Orv::U8String> RecentProjects::Parse(const Orv::U8String& text) {
    Orv::SArray<Orv::U8String> lines;
    text.split(lines, Orv::U8String("\n"));
    for (Orv::U8String& line : lines) {
        // By bytes: a path need not be valid UTF-8.
        std::string bytes(line.data());
        if (!bytes.empty() && bytes.back() == '\r') {
            bytes.pop_back();
            line = Orv::U8String(bytes.c_str());
        }
    }
    // A line that held only "\r" is no path.
    for (int i = lines.size() - 1; i >= 0; --i) {
        if (lines[static_cast<unsigned>(i)].empty()) {
            lines.erase(lines.begin() + i, lines.begin() + i + 1);
        }
    }
    return lines;
}

bool RecentProjects::Add(const Orv::U8String& dataFolder, const Orv::U8String& path) {
    if (path.empty() || std::strpbrk(path.data(), "\r\n") != nullptr) {
        Orv::SConsole::Get()->log(Orv::U8String("RecentProjects.list: a path with a line break cannot be listed"),
                                  Orv::ELogType::Warning);
        return false;
    }
    Orv::SArray<Orv::U8String> entries = Read(dataFolder);
    for (int i = entries.size() - 1; i >= 0; --i) {
        if (entries[static_cast<unsigned>(i)] == path) {
            entries.erase(entries.begin() + i, entries.begin() + i + 1);
        }
    }
    // With 50 entries and a new path, the list grows to 51 here and the next step drops the
    // oldest. A path already listed was removed above, so it just moves to the top.
    entries.insert(entries.begin(), path);
    if (entries.size() > MaxEntries) {
        entries.erase(entries.begin() + MaxEntries, entries.end());
    }
    Orv::U8String text;
    for (const Orv::U8String& entry : entries) {
        text += entry;
        text += '\n';
    }
    return write(dataFolder, text);
}

bool RecentProjects::Clear(const Orv::U8String& dataFolder) {
    return write(dataFolder, Orv::U8String());
}

} // namespace Qvk
