#pragma once

#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Qvk {

class Project;

// Keeps safety copies of the open project in the auto-save folder: "AutoSaved-" + the project's file name
// without extension (or "untitled") + ".qvp", one copy per name, the ten newest kept. A copy never changes
// the project: its path, its modified flag and the recent list stay as they were. UI thread only.
class AutoSaver {
public:
    static constexpr int64_t IntervalMicroseconds = 300 * int64_t{1000000}; // between unforced copies
    static constexpr int KeptCopies = 10; // older copies are deleted before a new one is written

    enum class Force { No, Yes };
    enum class Result {
        Skipped, // nothing to save, or too soon
        Saved,
        Failed, // logged; the next attempt comes after the interval or when forced
    };

    // Writes a copy of `project` (null: none open) into `autoSavedFolder` when it is modified, not marked as
    // a copy (examples and auto-saved files), and the last attempt lies more than the interval before
    // `nowMicroseconds` (Orv::STime microseconds) or `force` is Yes. `projectPath` is the project's file,
    // empty for one never saved. An empty folder turns auto-save off.
    Result autoSave(Project* project, const Orv::U8String& projectPath, const Orv::U8String& autoSavedFolder,
                    Force force, int64_t nowMicroseconds);
    // As above at the current time.
    Result autoSave(Project* project, const Orv::U8String& projectPath, const Orv::U8String& autoSavedFolder,
                    Force force);

    // Microseconds of the last attempt; 0 before the first, so the first eligible call saves at once.
    int64_t getLastAutoSaveTime() const { return m_lastAutoSaveTime; }

    // "AutoSaved-<name>.qvp" for the project at `projectPath`.
    static Orv::U8String CopyName(const Orv::U8String& projectPath);

private:
    // Deletes the oldest copies until fewer than KeptCopies + 1 remain.
    static void pruneCopies(const Orv::U8String& autoSavedFolder);

    int64_t m_lastAutoSaveTime = 0;
};

} // namespace Qvk
