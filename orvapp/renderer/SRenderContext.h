#pragma once

#include "orvapp/renderer/SRenderCommand.h"
#include "orvapp/renderer/STextureRenderParams.h"
#include "orvcore/container/SArray.h"
#include "orvcore/geometry/SRect.h"
#include "orvcore/geometry/SSize.h"
#include "orvcore/reflect/SHeapObject.h"

#include <cstdint>

namespace Orv {

class SAppWindow;
class SIndexBuffer;
class SMatrix4x4;
class SRenderTarget;
class STexture;
class SVertexBuffer;

// The list of render commands of one window or one render target, executed once per frame by the back end.
// Push operations only record; `render` executes the list in order (and presents a window) and empties it.
// User-interface thread only.
class SRenderContext : public SHeapObject {
public:
    // A context over the window or the target, or null (with an error line) without an initialised device.
    // The caller owns it and releases it with destroy().
    static SRenderContext* Create(SAppWindow* window);
    static SRenderContext* Create(SRenderTarget* target);

    bool destroy() override;
    // Base behaviour, called first by every back end: when the window's client pixel size changed since the
    // last execution, onResize() runs before the new size is recorded.
    virtual void execute();
    // The back end adapts its window surfaces to the new client size.
    virtual void onResize() = 0;

    void pushClear(const SColorF& color);
    // Pixels of the current target, origin at its top-left corner.
    void pushViewport(float x, float y, float width, float height);
    void pushProjectionMatrix(const SMatrix4x4& matrix);
    void pushViewMatrix(const SMatrix4x4& matrix);
    void pushModelMatrix(const SMatrix4x4& matrix);
    // `topology`: SRenderCommand_DrawIndexed::ETopology. Both buffers must be updated before rendering and
    // outlive it.
    void pushDrawIndexed(int32_t topology, SVertexBuffer* vertexBuffer, SIndexBuffer* indexBuffer, uint32_t offset,
                         uint32_t count);
    // Null: the default white texture.
    void pushTexture(STexture* texture);
    void pushSamplerState(const STextureRenderParams::Sampler& sampler);
    // Null: the context's window.
    void pushRenderTarget(SRenderTarget* target);
    void pushEffect(float brightness, float contrast, float saturation, float gamma, const SColorF& overlayColor);
    // Pixels of the current target, origin top-left, right and bottom exclusive; an inverted rectangle means
    // the whole target.
    void pushScissor(const SRect& rect);
    void pushPostProcessing(const STextureRenderParams::PostProcessing& postProcessing);
    // Null: no mask.
    void pushMaskTexture(STexture* texture);
    // See SRenderCommand_SetLineDash; off at the start of every execution.
    void pushLineDash(bool dashed);
    // See SRenderCommand_CopyTarget: a plain copy without a draw (count 0), else the draw it may stand for (the
    // texture and sampler pushed before it, as for pushDrawIndexed).
    void pushCopyTarget(SRenderTarget* source, const SRect& from, int32_t x, int32_t y,
                        SVertexBuffer* vertexBuffer = nullptr, SIndexBuffer* indexBuffer = nullptr, uint32_t offset = 0,
                        uint32_t count = 0);

    // Deletes every queued command.
    void clearCommands();
    // Executes the list unless the context's window is minimised (then the list stays untouched).
    void render();

    // The window's next present shows only these rectangles of the back buffer (pixels, top-left origin) where
    // the platform can (canPresentRegion); an empty list, what every present leaves, shows the whole buffer.
    void setPresentRegion(const SArray<SRect>& rects) { m_present_region = rects; }
    const SArray<SRect>& getPresentRegion() const { return m_present_region; }
    // Whether a present of a region shows only that region: the platform copies parts of the back buffer to
    // the window, which leaves the back buffer as drawn.
    virtual bool canPresentRegion() const { return false; }
    // Whether the back buffer still holds everything the last frame drew into it: the last present copied a
    // region and the window kept its size since. After a full swap the buffer's content is undefined.
    bool isBackBufferKept() const { return m_back_buffer_kept; }

    // Present with vertical sync (interval 1) when true.
    void setSyncInterval(bool on) { m_sync_interval = on; }
    bool getSyncInterval() const { return m_sync_interval; }
    SAppWindow* getWindow() const { return m_window; }
    SRenderTarget* getRenderTarget() const { return m_render_target; }
    // Client pixel size seen at the last execution; (0, 0) for a target context.
    SSize getClientSize() const { return m_client_size; }
    int32_t getCommandCount() const { return m_commands.size(); }

protected:
    explicit SRenderContext(SAppWindow* window);
    explicit SRenderContext(SRenderTarget* target);
    // Deletes whatever is still queued.
    ~SRenderContext() override;

    // Runs `run` on each queued command from the front, retiring each after it ran; the list ends empty.
    template <typename Function> void drainCommands(Function&& run) {
        for (SRenderCommand* command : m_commands) {
            run(command);
            retireCommand(command);
        }
        m_commands.clear();
    }

    SAppWindow* m_window = nullptr;
    SRenderTarget* m_render_target = nullptr;
    SSize m_client_size;
    bool m_sync_interval = false;
    bool m_back_buffer_kept = false;
    SArray<SRect> m_present_region;
    SArray<SRenderCommand*> m_commands; // queued, front first; owned

private:
    void growByDoubling();
    // Keeps an executed or cleared command for reuse, so that a steady frame allocates none.
    void retireCommand(SRenderCommand* command);
    // Queues a command of the kind made from the arguments: a retired one assigned afresh, else a new one.
    template <typename Command, typename... Args> void queueCommand(int32_t type, Args&&... args);

    static constexpr int32_t CommandTypeCount = SRenderCommand::CopyTarget + 1;
    SArray<SRenderCommand*> m_spare_commands[CommandTypeCount]; // retired commands by type; owned
};

} // namespace Orv
