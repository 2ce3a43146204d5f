/*
 * Keeps a process-wide map from class name to a weak window reference, made on first use. Get
 * looks a name up, Set records or erases an entry, and Close destroys the window and then erases
 * its entry. The entry of a deleted window stays until Set or Close replaces or erases it, and Get
 * reads it as null in the meantime.
 */
#include "app/services/OpenWindows.h"

#include "orvgui/controls/SAbstractWindow.h"
#include "orvgui/xml/SWidgetRef.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace Qvk {

namespace {

using OpenWindowRecord = std::map<std::string, Orv::SWidgetRef<Orv::SAbstractWindow>, std::less<>>;

OpenWindowRecord& OpenWindowsByClass() {
    static OpenWindowRecord record;
    return record;
}

} // namespace

Orv::SAbstractWindow* OpenWindows::Get(const char* className) {
    const OpenWindowRecord& record = OpenWindowsByClass();
    // The std::less<> comparator lets the lookup take a string_view without building a
    // std::string.
    const auto found = record.find(std::string_view(className));
    return found != record.end() ? found->second.get() : nullptr;
}

void OpenWindows::Set(const char* className, Orv::SAbstractWindow* window) {
    OpenWindowRecord& record = OpenWindowsByClass();
    if (window == nullptr) {
        record.erase(std::string(className));
        return;
    }
    // Replaces any earlier entry; the earlier window is not closed here.
    record[std::string(className)] = window;
}

void OpenWindows::Close(const char* className) {
    // Skipping a window already destroyed keeps it from being destroyed a second time.
    if (Orv::SAbstractWindow* window = Get(className); window != nullptr && !window->isDestroyed()) {
        window->destroyAll(false);
    }
    // The entry is erased even when there was nothing to destroy.
    Set(className, nullptr);
}

} // namespace Qvk
