#pragma once

#include "orvapp/renderer/SRenderDevice.h"

#include <cstdint>

class SNativeGLContext;

namespace Orv {

class SGLTexture;

// The render device on OpenGL (3.0 or later, through the glad loader). One context and one shader, in seven
// programs, serve every window and render target; the native context layer (SNativeGL) makes and selects the contexts.
// Hides OpenGL's conventions from the layers above: they see a top-left origin with y down in windows and
// render targets alike, render targets sampled top row first, and Direct3D's clip depth range 0 to w.
// User-interface thread only.
class SGLRenderDevice : public SRenderDevice {
public:
    enum EUniform {
        ModelMatrix,
        ViewMatrix,
        ProjectionMatrix,
        Flip,
        IsRenderTargetDraw,
        Spare,
        Texture,
        ViewportSize,
        MaskTexture,
        TextureBlurEnable,
        TextureBlurRadius,
        TextureBlurDir,
        TextureBlurSigma,
        EffectBrightness,
        EffectContrast,
        EffectSaturation,
        EffectGamma,
        EffectOverlayColor,
        ClampXColor,
        ClampYColor,
        ClampColor,
        DashPattern,
        UniformCount,
    };
    enum EAttrib { Position, Color, UV, AttribCount };
    // The shader's programs, from cheapest to complete. A software rasteriser runs the whole fragment shader
    // for every pixel, so draws that need no texture, mask, blur or effect take a program without them; each
    // gives the same pixels as the complete one for the draws it is chosen for.
    enum EProgram {
        PlainProgram,    // vertex colour only
        TexturedProgram, // vertex colour times the texture (render-target texels included)
        DashProgram,     // vertex colour times the dash coverage (SRenderCommand_SetLineDash)
        // The first two under a mask of the target's own size (a clipped widget's), fetched texel for texel.
        MaskedPlainProgram,
        MaskedTexturedProgram,
        TargetCopyProgram, // a render target's texels as they are (drawn untinted, unmasked, without effect)
        FullProgram,       // everything: mask, blur, effect, clamp colour, dashes
        ProgramCount,
    };

    static SGLRenderDevice* Create();
    // Releases the white texture, the shaders, the program and both contexts.
    ~SGLRenderDevice() override;

    bool initialize() override;
    SRenderContext* createRenderContext(SAppWindow* window) override;
    SRenderContext* createRenderContext(SRenderTarget* target) override;
    STexture* createTexture(unsigned width, unsigned height, void* data, const STextureDesc& desc) override;
    SRenderTarget* createRenderTarget(unsigned width, unsigned height) override;
    SVertexBuffer* createVertexBuffer(SVertexData* data, unsigned count) override;
    SIndexBuffer* createIndexBuffer(unsigned* data, unsigned count) override;

    // The OpenGL device of the render abstraction layer, or null.
    static SGLRenderDevice* Get();
    // Makes the device's context current (where it is, else off-screen) before resources are made or changed.
    static void MakeResourceContextCurrent();

    // Compiles a shader whose source is set; on failure logs `failure` followed by the compiler's log and
    // returns false.
    static bool CompileShader(uint32_t shader, const char* failure);

    // -1 where the program does not use the uniform (setting it there does nothing).
    int32_t getUniform(EProgram program, EUniform uniform) const { return m_uniforms[program][uniform]; }
    int32_t getAttrib(EAttrib attrib) const { return m_attribs[attrib]; }
    uint32_t getProgram(EProgram program) const { return m_programs[program]; }
    uint32_t getVertexArray() const { return m_vertex_array; }
    SGLTexture* getDefaultWhiteTexture() const { return m_default_white_texture; }
    SNativeGLContext* getContext() const { return m_context; }
    SNativeGLContext* getResizeContext() const { return m_resize_context; }

private:
    SGLRenderDevice() = default;

    // Builds one program of the shared vertex shader and the fragment shader's variant; false (logged) on failure.
    bool buildProgram(EProgram program, const char* version);

    int32_t m_uniforms[ProgramCount][UniformCount] = {};
    int32_t m_attribs[AttribCount] = {};
    uint32_t m_vertex_shader = 0;
    uint32_t m_fragment_shaders[ProgramCount] = {};
    uint32_t m_programs[ProgramCount] = {};
    uint32_t m_vertex_array = 0; // the one vertex array object, bound for every execution
    SGLTexture* m_default_white_texture = nullptr;
    SNativeGLContext* m_context = nullptr;
    SNativeGLContext* m_resize_context = nullptr;
    bool m_native_initialized = false;
    bool m_loaded = false; // OpenGL functions loaded
};

} // namespace Orv
