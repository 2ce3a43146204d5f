/*
 * Walks a folder tree through the platform listing, filters each entry by base name, extension,
 * kind and the hidden and system flags, and appends the matches to one array in visiting order.
 * FindFilesAdvanced normalises the folder, converts it to native form once, and builds the filters
 * from the comma lists. listFolder then recurses carrying two paths: a UTF-16 path for the records
 * and a native path for the system calls.
 */
#include "orvcore/io/SFileFinder.h"

#include "orvcore/platform/PlatformFile.h"
#include "orvcore/platform/PlatformText.h"

#include <string>
#include <vector>

namespace Orv {

namespace {

using Text = std::u16string;

struct Filters {
    std::vector<Text> extensions; // lower case; empty: off
    std::vector<Text> names;      // empty: off
    bool findFiles = false;
    bool findDirectories = false;
};

Text toText(const U16String& text) {
    return Text(text.data(), text.len());
}

U16String toU16String(const Text& text) {
    return U16String(text.c_str());
}

Text asciiLower(Text text) {
    for (char16_t& unit : text) {
        if (unit >= u'A' && unit <= u'Z') {
            // ASCII only: 'A' + 32 is 'a', and other letters stay unchanged, so extension matching
            // ignores case only for ASCII.
            unit = static_cast<char16_t>(unit + 32);
        }
    }
    return text;
}

// The non-empty pieces between commas.
std::vector<Text> splitList(const Text& text) {
    std::vector<Text> items;
    size_t start = 0;
    // Using <= picks up the piece after the last comma. For "wav,,mid," the result is "wav" and
    // "mid": empty pieces are dropped, and the loop ends when start passes the size.
    while (start <= text.size()) {
        size_t comma = text.find(u',', start);
        if (comma == Text::npos) {
            comma = text.size();
        }
        if (comma > start) {
            items.push_back(text.substr(start, comma - start));
        }
        start = comma + 1;
    }
    return items;
}

bool passes(const std::vector<Text>& filter, const Text& value) {
    if (filter.empty()) {
        return true;
    }
    for (const Text& item : filter) {
        if (item == value) {
            return true;
        }
    }
    return false;
}

Text baseName(const Text& name, bool directory) {
    if (directory) {
        return name;
    }
    // The first dot counts: "song.mid.bak" has base "song", and ".cfg" or "readme" has an empty
    // base.
    const size_t dot = name.find(u'.');
    return dot == Text::npos ? Text() : name.substr(0, dot);
}

Text extension(const Text& name) {
    // The last dot counts: "song.mid.bak" gives "bak"; folders are matched against this too.
    const size_t dot = name.rfind(u'.');
    return dot == Text::npos ? Text() : asciiLower(name.substr(dot + 1));
}

// `folder` is the normalised folder as records show it; `nativeFolder` the same folder as the system
// names it (kept apart so that an entry name holding "\" is not taken for two names on the way down).
void listFolder(const Text& folder, const std::string& nativeFolder, bool recursive, const Filters& filters,
                bool includeHidden, bool includeSystem, SArray<SFileInfo>& results) {
    std::vector<Platform::DirectoryEntry> entries;
    if (!Platform::ListDirectory(nativeFolder, entries)) {
        return;
    }
    for (const Platform::DirectoryEntry& entry : entries) {
        Text name;
        // A name that is not UTF-8 has no faithful UTF-16 form, and a path built from a guess would
        // lead elsewhere.
        if (!Platform::Utf8ToUtf16(entry.name.data(), entry.name.size(), name)) {
            continue;
        }
        // Record paths always use "/", whatever separator the system uses.
        const Text path = folder + u"/" + name;
        if (passes(filters.names, baseName(name, entry.directory)) && passes(filters.extensions, extension(name))) {
            const bool visible = (includeSystem || !entry.system) && (includeHidden || !entry.hidden);
            const bool wanted = entry.directory ? filters.findDirectories : filters.findFiles;
            if (visible && wanted) {
                SFileInfo info;
                info.name = toU16String(name);
                info.path = toU16String(path);
                info.readOnly = entry.readOnly;
                info.hidden = entry.hidden;
                info.system = entry.system;
                info.directory = entry.directory;
                info.accessTime = entry.accessTime;
                info.createTime = entry.createTime;
                info.writeTime = entry.writeTime;
                results.append(info);
            }
        }
        // The descent does not depend on whether the folder itself matched. Deeper levels pass
        // false for hidden and system, so only the first level honours those flags.
        if (recursive && entry.directory && !entry.symbolicLink) {
            listFolder(path, nativeFolder + "/" + entry.name, true, filters, false, false, results);
        }
    }
}

} // namespace

SArray<SFileInfo> SFileFinder::FindFilesAdvanced(const U16String& folder, bool recursive, const U16String& extensions,
                                                 const U16String& names, bool findFiles, bool findDirectories,
                                                 bool includeHidden, bool includeSystem) {
    // With neither kind requested, the result is empty without touching the disk.
    if (!findFiles && !findDirectories) {
        return SArray<SFileInfo>();
    }
    Text normalised = toText(folder);
    for (char16_t& unit : normalised) {
        if (unit == u'\\') {
            unit = u'/';
        }
    }
    if (!normalised.empty() && normalised.back() == u'/') {
        normalised.pop_back();
    }
    std::string nativeFolder;
    if (!Platform::NativePath(normalised.data(), normalised.size(), nativeFolder)) {
        return SArray<SFileInfo>();
    }

    Filters filters;
    // Extensions are lowered before splitting; names stay exact.
    filters.extensions = splitList(asciiLower(toText(extensions)));
    filters.names = splitList(toText(names));
    filters.findFiles = findFiles;
    filters.findDirectories = findDirectories;

    SArray<SFileInfo> collected;
    listFolder(normalised, nativeFolder, recursive, filters, includeHidden, includeSystem, collected);
    // A copy holds exactly its count.
    return SArray<SFileInfo>(collected);
}

} // namespace Orv
