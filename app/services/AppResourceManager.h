#pragma once

#include "orvapp/resource/SResourceManager.h"

namespace Qvk {

// The program's resource manager: relative names ("resources/icon.svg") are read from the program's own
// folder, whatever the working directory, so the program runs from the build tree as from an install. The
// names stay the keys as given. GUI thread only.
class AppResourceManager : public Orv::SResourceManager {
public:
    // `folder`: the folder relative names are read from (the program's folder).
    explicit AppResourceManager(const Orv::U8String& folder);

    // A relative name inside the folder; absolute names as they are.
    Orv::U8String resolve(const Orv::U8String& name) const;

protected:
    Orv::SResourceObject* onResourceLoadProc(const Orv::U8String& name, Orv::SClass* resourceClass) override;

private:
    Orv::U8String m_folder;
};

// An SVG of the program's resources ("resources/...") through the running application's resource manager,
// which keeps it; null without an application or a manager. GUI thread only.
Orv::SSvgImage* LoadResourceSvg(const char* name);
// The same for a bitmap image.
Orv::SImage* LoadResourceImage(const char* name);

} // namespace Qvk
