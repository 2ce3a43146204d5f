#pragma once

#include "orvapp/renderer/SRenderContext.h"

namespace Orv {

// Executes render commands on OpenGL into a window's back buffer or a render target. Scissors and viewports
// arrive with the origin at the target's top-left corner and are converted for OpenGL here.
// User-interface thread only.
class SOpenGLRenderContext : public SRenderContext {
public:
    explicit SOpenGLRenderContext(SAppWindow* window);
    explicit SOpenGLRenderContext(SRenderTarget* target);

    void execute() override;
    void onResize() override;
    bool canPresentRegion() const override;

protected:
    ~SOpenGLRenderContext() override = default;
};

} // namespace Orv
