#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/geometry/SSizeF.h"
#include "orvcore/input/SKey.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/reflect/SObject.h"
#include "orvcore/string/U8String.h"

#include <cstdint>

namespace Orv {

class SAppWindow;

enum class EMouseButton : int32_t { Left = 0, Right = 1, Middle = 2 };

// Receives everything that happens to one native window. Positions are client positions in
// device-independent units unless noted; all calls come on the user-interface thread, some of them
// nested inside the window's own operations (onCreate inside Create, onDestroy inside destroy).
class SWindowMessageHandler : public SObject {
public:
    // A dropped file or folder.
    struct DrapFile {
        U8String path;            // full path, UTF-8
        int32_t is_directory = 0; // 1 for a folder
    };

    SWindowMessageHandler() = default;
    ~SWindowMessageHandler() override = default;

    SAppWindow* getAppWindow() const { return m_app_window; }

    virtual void onBeginInitialize() {}
    virtual void onEndInitialize() {}
    virtual void onMouseEnter(const SVec2& position) { (void)position; }
    virtual void onMouseMove(const SVec2& position) { (void)position; }
    virtual void onMouseDown(EMouseButton button, const SVec2& position) { (void)button, (void)position; }
    virtual void onMouseUp(EMouseButton button, const SVec2& position) { (void)button, (void)position; }
    virtual void onMouseDoubleClick(EMouseButton button, const SVec2& position) { (void)button, (void)position; }
    // step: +1 away from the user, -1 towards
    virtual void onMouseWheel(float step, const SVec2& position) { (void)step, (void)position; }
    virtual void onMouseLeave() {}
    virtual void onNcMouseEnter(const SVec2& position) { (void)position; }
    virtual void onNcMouseMove(const SVec2& position) { (void)position; }
    // position: screen position in units
    virtual void onNcMouseDown(EMouseButton button, const SVec2& position) { (void)button, (void)position; }
    virtual void onNcMouseUp(EMouseButton button, const SVec2& position) { (void)button, (void)position; }
    virtual void onNcMouseLeave() {}
    // Windows virtual-key numbers; an auto-repeated key sends onKeyDown again.
    virtual void onKeyDown(const SKey& key) { (void)key; }
    virtual void onKeyUp(const SKey& key) { (void)key; }
    // One UTF-16 unit (characters above U+FFFF come as two calls); the flag is always false from the window.
    virtual void onKeyChar(char16_t character, bool flag) { (void)character, (void)flag; }
    virtual void onCreate() {}
    // As a hidden window is shown: before its mapping, or, for a window first shown maximized, after it, once
    // the maximized state and the size the window manager gave have been told (X keeps nothing drawn before).
    virtual void onShow() {}
    virtual void onHide() {}
    // The window system lost what the window showed (part of it was uncovered); paint it again.
    virtual void onExpose() {}
    virtual void onMaximize(bool entering) { (void)entering; }
    virtual void onMinimize(bool entering) { (void)entering; }
    virtual void onSizeChanged(const SSizeF& units, const SSize& pixels) { (void)units, (void)pixels; }
    virtual void onFocus() {}
    virtual void onLostFocus() {}
    virtual void onDropFiles(const SArray<DrapFile>& files) { (void)files; }
    // A close request; true lets the window be destroyed.
    virtual bool onClose() { return true; }
    // The window is being destroyed; afterwards it no longer exists.
    virtual void onDestroy() {}
    // Every frame; delta in seconds.
    virtual void onTick(float delta) { (void)delta; }
    // Thickness of a frame the GUI draws itself, in units.
    virtual SRectF onMeasureVirtualBorderThickness() { return SRectF(0.0f); }

private:
    friend class SAppWindow;
    SAppWindow* m_app_window = nullptr;
};

} // namespace Orv
