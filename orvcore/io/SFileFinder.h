#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/io/SFileInfo.h"

namespace Orv {

class SFileFinder {
public:
    SFileFinder() = delete;

    // Lists `folder` ("\" or "/" separators; one trailing separator is ignored), depth first: each
    // sub-folder's contents follow its own record. Entries of one folder come sorted by name.
    // - extensions: comma-separated, compared in lower case with the text after an entry's last "."
    //   (folders too); empty accepts every entry.
    // - names: comma-separated, compared exactly with the text before a file's first "." (a folder's whole
    //   name); empty accepts every entry. A name without "." or starting with "." has an empty base name.
    // - findFiles / findDirectories: which kinds are returned; with neither the result is empty.
    // - includeHidden / includeSystem: apply to the first level only; deeper down hidden and system entries
    //   are never returned, though hidden folders are still searched when `recursive`.
    // Symbolic links to folders are listed but not descended into, so a link cycle cannot recurse forever.
    // A folder that cannot be listed contributes nothing.
    static SArray<SFileInfo> FindFilesAdvanced(const U16String& folder, bool recursive, const U16String& extensions,
                                               const U16String& names, bool findFiles, bool findDirectories,
                                               bool includeHidden, bool includeSystem);
};

} // namespace Orv
