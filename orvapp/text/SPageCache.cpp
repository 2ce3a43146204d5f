/*
 * Forwards an application's frame begin and end to a page cache through a tick hook.
 */
#include "orvapp/text/SPageCache.h"

#include "orvapp/window/SApplication_Impl.h"
#include "orvapp/window/SGlobalTickObject.h"

namespace Orv {

namespace {

class FrameHook : public SGlobalTickObject {
public:
    explicit FrameHook(SPageCacheFrames& cache) : m_cache(cache) {}
    void onBeginTick() override { m_cache.onTickBegin(); }
    void onEndTick() override { m_cache.onTickEnd(); }

private:
    SPageCacheFrames& m_cache;
};

} // namespace

SPageCacheFrames::SPageCacheFrames() {
    // No application (tests, tools) means no hook; the owner then calls the tick methods itself.
    if (SApplication_Impl::s_instance != nullptr) {
        m_frame_hook = std::make_unique<FrameHook>(*this);
    }
}

SPageCacheFrames::~SPageCacheFrames() = default;

} // namespace Orv
