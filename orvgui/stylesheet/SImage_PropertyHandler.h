#pragma once

#include "orvgui/stylesheet/SStylePropertyHandler.h"

namespace Orv {

class SImage;

// Images by path. An image field loads its bitmap from the file; an image pointer field takes the image
// that the installed loader gives (the application's resource manager). Jumps to the new value when the
// eased progress reaches 1.
class SImage_PropertyHandler : public SStylePropertyHandler {
public:
    using Loader = SImage* (*)(const U8String& path);

    // The one handler object, made on first use.
    static SImage_PropertyHandler* Get();
    // The loader of image pointer fields. Null (the default until the GUI application installs its
    // resource manager's) leaves such fields alone with a warning.
    static void SetImageLoader(Loader loader);

    void parse(void* place, bool pointer, const Groups& values) override;
    void interpolate(void* live, void* from, void* to, bool pointer, float t) override;

private:
    SImage_PropertyHandler();
};

} // namespace Orv
