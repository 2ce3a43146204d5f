/*
 * Decides when the open project gets an auto-save copy, removes the oldest copies, and writes the
 * new one through the project file saver. autoSave first checks the project and the interval, then
 * records the attempt time, ensures the folder exists, prunes, and saves under CopyName.
 */
#include "app/services/AutoSaver.h"

#include "app/services/UserDataFolder.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SFile.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/string/U16String.h"
#include "orvcore/time/STime.h"
#include "qvkcore/util/Util.h"
#include "qvkeditor/files/ProjectFileSaver.h"
#include "qvkeditor/project/Project.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Qvk {

AutoSaver::Result AutoSaver::autoSave(Project* project, const Orv::U8String& projectPath,
                                      const Orv::U8String& autoSavedFolder, Force force) {
    return autoSave(project, projectPath, autoSavedFolder, force, Orv::STime::Now().asMicroseconds());
}

AutoSaver::Result AutoSaver::autoSave(Project* project, const Orv::U8String& projectPath,
                                      const Orv::U8String& autoSavedFolder, Force force, int64_t nowMicroseconds) {
    // Any of these ends the call before the attempt time is recorded, so a later eligible call is
    // not held off by them.
    if (project == nullptr || !project->isModified() || project->isDisableSelfSave() || autoSavedFolder.empty()) {
        return Result::Skipped;
    }
    // A wall clock set back does not hold copies off until it catches up again.
    const int64_t elapsed = nowMicroseconds - m_lastAutoSaveTime;
    // Example: last attempt at 1,000,000,000 and now at 1,200,000,000 gives 200,000,000, which is
    // not above 300,000,000, so the call skips; exactly the interval also skips. A negative
    // difference always saves.
    if (force == Force::No && elapsed >= 0 && elapsed <= IntervalMicroseconds) {
        return Result::Skipped;
    }
    // The time is recorded before any disk work, so a failed copy also waits a full interval
    // unless forced.
    m_lastAutoSaveTime = nowMicroseconds;

    if (!UserDataFolder::Ensure(autoSavedFolder)) {
        Orv::SConsole::Get()->log(Orv::U8String("Autosave failed!"), Orv::ELogType::Error);
        return Result::Failed;
    }
    // Pruning runs before the write, so the kept copies are counted without the one about to be
    // written.
    pruneCopies(autoSavedFolder);

    // Example: "projects/Level1.qvp" gives "AutoSaved-Level1.qvp" in the folder; a copy already
    // under that name is the one the saver writes to.
    const Orv::U8String path = UserDataFolder::Join(autoSavedFolder, CopyName(projectPath).data());
    Orv::SException error;
    if (!ProjectFileSaver::SaveProject(*project, path, ProjectFileSaver::SaveKind::Autosave, &error)) {
        Orv::SConsole::Get()->log(Orv::U8String("Autosave failed!"), Orv::ELogType::Error);
        // The general failure line is always logged; the saver's own message only when it set one.
        if (error.message() != nullptr) {
            Orv::SConsole::Get()->log(Orv::U8String(error.message()), Orv::ELogType::Error);
        }
        return Result::Failed;
    }
    return Result::Saved;
}

Orv::U8String AutoSaver::CopyName(const Orv::U8String& projectPath) {
    // An empty path, meaning a project never saved, names the copy "AutoSaved-untitled.qvp".
    const Orv::U8String name =
        projectPath.empty() ? Orv::U8String("untitled") : Util::ExtractFileNameFromPath(projectPath, false);
    return Orv::U8String("AutoSaved-") + name + Orv::U8String(".qvp");
}

void AutoSaver::pruneCopies(const Orv::U8String& autoSavedFolder) {
    Orv::U16String folder;
    folder.fromString(autoSavedFolder);
    // Not recursive; hidden (dot) files and anything but regular files are left alone.
    const Orv::SArray<Orv::SFileInfo> files =
        Orv::SFile::FindFiles(folder, false, Orv::U16String(u"qvp"), Orv::U16String(), false, false);
    std::vector<const Orv::SFileInfo*> copies;
    for (const Orv::SFileInfo& file : files) {
        // The text may stand anywhere in the name, so "MyAutoSaved-x.qvp" also counts as a copy.
        if (std::strstr(file.name.toString().data(), "AutoSaved-") != nullptr) {
            copies.push_back(&file);
        }
    }
    // With KeptCopies or fewer copies, nothing is sorted or deleted.
    if (copies.size() <= static_cast<size_t>(KeptCopies)) {
        return;
    }
    // Oldest first; copies of the same time keep the listing's order.
    std::stable_sort(copies.begin(), copies.end(),
                     [](const Orv::SFileInfo* a, const Orv::SFileInfo* b) { return a->writeTime < b->writeTime; });
    // Example: 13 copies give an excess of 3, and the three with the oldest write times are
    // deleted.
    const size_t excess = copies.size() - static_cast<size_t>(KeptCopies);
    for (size_t i = 0; i < excess; ++i) {
        // A failed delete only warns and the loop goes on, so the folder may keep more than
        // KeptCopies copies.
        if (!Orv::SFile::Delete(copies[i]->path)) {
            Orv::SConsole::Get()->log(
                Orv::U8String::Format("Autosave: cannot delete \"%s\"", copies[i]->path.toString().data()),
                Orv::ELogType::Warning);
        }
    }
}

} // namespace Qvk
