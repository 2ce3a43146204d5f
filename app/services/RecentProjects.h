#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/string/U8String.h"

namespace Qvk {

// "RecentProjects.list" in the per-user data folder: UTF-8, one project path per line ended by "\n", newest
// first, no two equal lines, at most 50 lines. Written whole on every change. UI thread only.
class RecentProjects {
public:
    static constexpr int MaxEntries = 50;

    RecentProjects() = delete;

    // The list, newest first; empty when the file cannot be read or there is no data folder.
    static Orv::SArray<Orv::U8String> Read(const Orv::U8String& dataFolder);
    // The lines of a list file's text; a "\r" ending a line is dropped.
    static Orv::SArray<Orv::U8String> Parse(const Orv::U8String& text);
    // Puts `path` on top (removing its older line) and keeps the newest 50. A path that cannot be one line
    // is refused. A failed write is logged and the old file stays. True when the file was written.
    static bool Add(const Orv::U8String& dataFolder, const Orv::U8String& path);
    // Empties the list. True when the file was written.
    static bool Clear(const Orv::U8String& dataFolder);
};

} // namespace Qvk
