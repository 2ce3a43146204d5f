/*
 * Builds the OpenGL back end and creates its objects. initialize starts the native layer, creates
 * the window-less m_context and a second context, makes m_context current, loads the entry points
 * through glad, and picks the GLSL version line from the context profile. It then compiles one
 * vertex shader, links it with each fragment variant, and creates a vertex array object and a 1x1
 * white texture. MakeResourceContextCurrent finds the device through SRAL and makes m_context
 * current for resource work, as SGLBuffer does. The destructor releases all of this on the
 * off-screen surface, and the create functions return new OpenGL objects.
 */
#include "orvapp/renderer/opengl/SGLRenderDevice.h"

#include "orvapp/platform/SNativeGL.h"
#include "orvapp/platform/SNativeGLImpl.h"
#include "orvapp/renderer/RenderLog.h"
#include "orvapp/renderer/SRAL.h"
#include "orvapp/renderer/opengl/CheckGLError.h"
#include "orvapp/renderer/opengl/SGLIndexBuffer.h"
#include "orvapp/renderer/opengl/SGLRenderTarget.h"
#include "orvapp/renderer/opengl/SGLTexture.h"
#include "orvapp/renderer/opengl/SGLVertexBuffer.h"
#include "orvapp/renderer/opengl/SOpenGLRenderContext.h"
#include "orvcore/image/SBitmap.h"
#include "orvcore/math/SColor.h"

#include <glad/gl.h>

#include <string>
#include <vector>

namespace Orv {

namespace {

// The version line is chosen at run time: GLSL 1.30 on the 3.0 (compatibility) contexts asked for, 3.30 core
// where a driver only offers core profiles.
const char* const kVertexShader = R"(
precision mediump float;
in vec3 iPosition;
in vec4 iColor;
in vec2 iUV;
uniform mat4 iModelMatrix;
uniform mat4 iViewMatrix;
uniform mat4 iProjectionMatrix;
uniform int iFlip;
out vec4 vColor;
out vec2 vUV;
void main()
{
    // Row vector times the matrices as stored: projection x view x model x position for SMatrix4x4.
    vec4 position = vec4(iPosition, 1.0) * iModelMatrix * iViewMatrix * iProjectionMatrix;
    // Render targets are drawn upside down so that their rows lie top row first in memory.
    if (iFlip == 1) {
        position.y = -position.y;
    }
    // Clip depth 0..w (Direct3D's range, which the matrices are built for) onto OpenGL's -w..w.
    position.z = position.z * 2.0 - position.w;
    gl_Position = position;
    vColor = iColor;
    vUV = iUV;
}
)";

// Compiled once per program with a VARIANT define: 0 to 5 select the reduced mains, and any other
// value selects the complete one. Output is always premultiplied. In the complete main, saturation
// 1, contrast 1, brightness 0 and gamma 1 leave the colour unchanged. For blur, radius 2 samples
// offsets -2 to 2, and dividing by the sum of the weights cancels their constant factor. For
// dashes, gap 0.5, place 0.5 and span 0.5 give low 0.25 and high 0.75, so covered = min(0.75, 0.5)
// - min(0.25, 0.5) = 0.25 and coverage = 0.25 / 0.5 = 0.5.
const char* const kFragmentShader = R"(
precision mediump float;
in vec4 vColor;
in vec2 vUV;
out vec4 oColor;
uniform sampler2D iTexture;
uniform sampler2D iMaskTexture;
uniform int iIsRenderTargetDraw;
uniform int iFlip;
uniform vec2 iViewportSize;
uniform int iTextureBlurEnable;
uniform int iTextureBlurRadius;
uniform int iTextureBlurDir;
uniform float iTextureBlurSigma;
uniform float iEffect_Brightness;
uniform float iEffect_Contrast;
uniform float iEffect_Saturation;
uniform float iEffect_Gamma;
uniform vec4 iEffect_OverlayColor;
uniform int iClampXColor;
uniform int iClampYColor;
uniform vec4 iClampColor;
uniform int iDashPattern;

vec4 sampleTexel(vec2 uv)
{
    bool outsideX = uv.x <= 0.0 || uv.x >= 1.0;
    bool outsideY = uv.y <= 0.0 || uv.y >= 1.0;
    if ((iClampXColor == 1 && outsideX) || (iClampYColor == 1 && outsideY)) {
        return iClampColor;
    }
    return texture(iTexture, uv);
}

// One-dimensional Gaussian along x (direction 0) or y.
vec4 blurTexel()
{
    vec2 texel = vec2(1.0) / vec2(textureSize(iTexture, 0));
    vec2 step = iTextureBlurDir == 0 ? vec2(texel.x, 0.0) : vec2(0.0, texel.y);
    float twoSigmaSquared = 2.0 * iTextureBlurSigma * iTextureBlurSigma;
    vec4 sum = vec4(0.0);
    float weights = 0.0;
    for (int k = -iTextureBlurRadius; k <= iTextureBlurRadius; ++k) {
        float weight = exp(-float(k * k) / twoSigmaSquared) / (3.14159265 * twoSigmaSquared);
        sum += weight * texture(iTexture, clamp(vUV + float(k) * step, 0.0, 1.0));
        weights += weight;
    }
    return sum / weights;
}

// The share of the pixel that a dashed line's pattern covers. `pattern` is the place along the line in pattern
// periods (a dash begins at every whole number) and the gap's share of a period; a gap of 0 is solid. The pixel
// spans fwidth periods along the line, and the dashed length inside that span comes from the running total of
// dash length, floor(x) * dash + min(fract(x), dash): every dash edge is box-filtered over one pixel, and a
// pattern finer than a pixel averages out.
float dashCoverage(vec2 pattern)
{
    // Derivatives before any branch: they need the whole 2x2 block of pixels.
    float span = fwidth(pattern.x);
    float gap = pattern.y;
    if (gap <= 0.0) {
        return 1.0;
    }
    float dash = 1.0 - gap;
    float place = fract(pattern.x);
    if (span <= 0.0) {
        return place < dash ? 1.0 : 0.0;
    }
    float low = place - 0.5 * span;
    float high = place + 0.5 * span;
    float covered = (floor(high) - floor(low)) * dash + min(fract(high), dash) - min(fract(low), dash);
    return clamp(covered / span, 0.0, 1.0);
}

#if VARIANT == 0
// Untextured, unmasked, no effect but the overlay colour: what the full path gives for a white texel, without
// sampling.
void main()
{
    vec4 c1 = vColor * iEffect_OverlayColor;
    oColor = vec4(c1.rgb * c1.a, c1.a);
}
#elif VARIANT == 1
// Textured, unmasked, no clamp colour, no blur and no effect but the overlay colour.
void main()
{
    vec4 texel = texture(iTexture, vUV);
    // Render targets hold premultiplied colour.
    texel.rgb = (iIsRenderTargetDraw == 1 && texel.a > 0.0) ? texel.rgb / texel.a : texel.rgb;
    vec4 c1 = vColor * texel * iEffect_OverlayColor;
    oColor = vec4(c1.rgb * c1.a, c1.a);
}
#elif VARIANT == 2
// Untextured dashed lines, unmasked, no effect but the overlay colour.
void main()
{
    vec4 c1 = vColor * iEffect_OverlayColor;
    c1.a *= dashCoverage(vUV);
    oColor = vec4(c1.rgb * c1.a, c1.a);
}
#elif VARIANT == 3 || VARIANT == 4
// The mask's texel under this pixel, fetched without filtering: the mask has the target's size, so the complete
// program's sample falls on the texel's centre. Rows of the window count from the bottom, a target's from the top.
float maskTexel()
{
    ivec2 place = ivec2(gl_FragCoord.xy);
    int row = iFlip == 1 ? place.y : int(iViewportSize.y) - 1 - place.y;
    return texelFetch(iMaskTexture, ivec2(place.x, row), 0).r;
}
#if VARIANT == 3
// Untextured and masked by a mask of the target's size; no effect but the overlay colour.
void main()
{
    vec4 c1 = vColor * iEffect_OverlayColor;
    c1.a *= maskTexel();
    oColor = vec4(c1.rgb * c1.a, c1.a);
}
#else
// Textured and masked by a mask of the target's size; no clamp colour, no blur and no effect but the overlay
// colour.
void main()
{
    vec4 texel = texture(iTexture, vUV);
    texel.rgb = (iIsRenderTargetDraw == 1 && texel.a > 0.0) ? texel.rgb / texel.a : texel.rgb;
    vec4 c1 = vColor * texel * iEffect_OverlayColor;
    c1.a *= maskTexel();
    oColor = vec4(c1.rgb * c1.a, c1.a);
}
#endif
#elif VARIANT == 5
// A render target drawn untinted, unmasked and without effect: its premultiplied texels as they are, which is
// what dividing their colour by alpha and multiplying it again gives, without the division.
void main()
{
    vec4 texel = texture(iTexture, vUV);
    oColor = texel.a > 0.0 ? texel : vec4(0.0);
}
#else
void main()
{
    // A sigma of 0 has no Gaussian: the plain sample. A dash pattern holds no texture coordinate.
    vec4 texel = iDashPattern == 1                                      ? vec4(1.0)
                 : (iTextureBlurEnable == 1 && iTextureBlurSigma > 0.0) ? blurTexel()
                                                                        : sampleTexel(vUV);
    // Render targets hold premultiplied colour.
    if (iIsRenderTargetDraw == 1 && texel.a > 0.0) {
        texel.rgb /= texel.a;
    }
    vec4 c1 = vColor * texel * iEffect_OverlayColor;
    // The mask is looked up at this pixel's place in the target, (0, 0) at its top-left corner.
    float maskY = gl_FragCoord.y / iViewportSize.y;
    vec2 maskUV = vec2(gl_FragCoord.x / iViewportSize.x, iFlip == 1 ? maskY : 1.0 - maskY);
    c1.a *= texture(iMaskTexture, maskUV).r;
    if (iDashPattern == 1) {
        c1.a *= dashCoverage(vUV);
    }

    float luminance = dot(c1.rgb, vec3(0.3086, 0.6094, 0.0820));
    c1.rgb = (1.0 - iEffect_Saturation) * vec3(luminance) + iEffect_Saturation * c1.rgb;
    c1.rgb = c1.rgb * iEffect_Contrast + ((1.0 - iEffect_Contrast) / 2.0) * c1.a;
    c1.rgb = c1.rgb + iEffect_Brightness * c1.a;
    if (iEffect_Gamma != 1.0) {
        c1 = pow(max(c1, vec4(0.0)), vec4(iEffect_Gamma));
    }
    oColor = vec4(c1.rgb * c1.a, c1.a);
}
#endif
)";

// This table is indexed by the device's uniform enumerators, so its order must match them. An
// empty entry gets location -1 without a lookup, and uniforms a reduced variant never reads are
// inactive and also report -1. glUniform calls ignore location -1, so setting such a uniform does
// nothing.
const char* const kUniformNames[SGLRenderDevice::UniformCount] = {
    "iModelMatrix",
    "iViewMatrix",
    "iProjectionMatrix",
    "iFlip",
    "iIsRenderTargetDraw",
    "",
    "iTexture",
    "iViewportSize",
    "iMaskTexture",
    "iTextureBlurEnable",
    "iTextureBlurRadius",
    "iTextureBlurDir",
    "iTextureBlurSigma",
    "iEffect_Brightness",
    "iEffect_Contrast",
    "iEffect_Saturation",
    "iEffect_Gamma",
    "iEffect_OverlayColor",
    "iClampXColor",
    "iClampYColor",
    "iClampColor",
    "iDashPattern",
};

// The order fixes the attribute slots (position 0, colour 1, texture coordinate 2), which
// buildProgram binds before linking.
const char* const kAttribNames[SGLRenderDevice::AttribCount] = {"iPosition", "iColor", "iUV"};

// Adapts the native layer's address lookup to the function-pointer type that glad's loader
// expects.
GLADapiproc LoadProc(const char* name) {
    return reinterpret_cast<GLADapiproc>(SNativeGL::GetProcAddress(name));
}

// glGetString returns null when it cannot answer; this function returns "" in that case, so the
// log concatenation never reads a null pointer.
const char* GLText(GLenum name) {
    const auto* const text = reinterpret_cast<const char*>(glGetString(name));
    return text != nullptr ? text : "";
}

} // namespace

SGLRenderDevice* SGLRenderDevice::Create() {
    return new SGLRenderDevice();
}

// Returns null when there is no SRAL or when its device is not the OpenGL one, because
// dynamic_cast yields null for any other device type.
SGLRenderDevice* SGLRenderDevice::Get() {
    SRAL* const ral = SRAL::Get();
    return ral != nullptr ? dynamic_cast<SGLRenderDevice*>(ral->getDevice()) : nullptr;
}

// Does nothing before initialize has created m_context, or when another device is active; callers
// then keep whatever context is current.
void SGLRenderDevice::MakeResourceContextCurrent() {
    SGLRenderDevice* const device = Get();
    if (device != nullptr && device->m_context != nullptr) {
        SNativeGL::EnsureCurrent(device->m_context);
    }
}

SGLRenderDevice::~SGLRenderDevice() {
    if (m_context != nullptr) {
        // The window drawn last may be gone: work on the off-screen surface.
        SNativeGL::MakeCurrent(nullptr, m_context);
    }
    // The white texture is released first, while a context of this device is still current and
    // before the contexts go.
    if (m_default_white_texture != nullptr) {
        m_default_white_texture->destroy();
        m_default_white_texture = nullptr;
    }
    // m_loaded is set only after glad loaded the entry points, so these GL calls are skipped when
    // initialize stopped earlier.
    if (m_loaded) {
        glDeleteShader(m_vertex_shader);
        for (int program = 0; program < ProgramCount; ++program) {
            glDeleteShader(m_fragment_shaders[program]);
            glDeleteProgram(m_programs[program]);
        }
        const GLuint vertexArray = m_vertex_array;
        glDeleteVertexArrays(1, &vertexArray);
    }
    // Makes no context current before releasing the contexts, so neither is current when it is
    // released.
    SNativeGL::MakeCurrent(nullptr, nullptr);
    SNativeGL::ReleaseContext(m_resize_context);
    SNativeGL::ReleaseContext(m_context);
    // This flag is set at the very start of initialize, so Close runs even when Init failed.
    if (m_native_initialized) {
        SNativeGL::Close();
    }
}

// Compiles the shader and, on failure, logs the given prefix followed by the driver's info log.
// The buffer has one extra zero byte, so it stays terminated even when the reported length is 0 or
// negative.
bool SGLRenderDevice::CompileShader(uint32_t shader, const char* failure) {
    ORV_GL_CHECK(glCompileShader(shader));
    GLint status = GL_FALSE;
    ORV_GL_CHECK(glGetShaderiv(shader, GL_COMPILE_STATUS, &status));
    if (status == GL_TRUE) {
        return true;
    }
    GLint length = 0;
    ORV_GL_CHECK(glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length));
    std::vector<char> log(static_cast<size_t>(length > 0 ? length : 0) + 1, '\0');
    ORV_GL_CHECK(glGetShaderInfoLog(shader, length, nullptr, log.data()));
    RenderLog(ELogType::Error, U8String(failure) + U8String(log.data()));
    return false;
}

bool SGLRenderDevice::initialize() {
    // The one OpenGL device of the process owns the native layer, also when its init fails.
    m_native_initialized = true;
    if (!SNativeGL::Init()) {
        RenderLog(ELogType::Error, "SGLRenderDevice::initialize() NativeGL Init failed!");
        return false;
    }

    // Both contexts are created with no window; only m_context is checked, and only m_context is
    // made current here.
    m_context = SNativeGL::CreateContext(nullptr, nullptr);
    m_resize_context = SNativeGL::CreateContext(nullptr, nullptr);
    if (m_context == nullptr) {
        RenderLog(ELogType::Error, "opengl context create failed!");
        return false;
    }
    // glad resolves entry points through the current context, so this call must come before
    // gladLoadGL.
    SNativeGL::MakeCurrent(nullptr, m_context);

    // Returns 0 when loading fails; the contexts already created stay for the destructor to
    // release.
    if (gladLoadGL(LoadProc) == 0) {
        RenderLog(ELogType::Error, "gladLoadGLLoader failed!");
        return false;
    }
    m_loaded = true;

    GLint maxRenderbuffer = 0;
    // This value is only queried so that it can be logged.
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
    RenderLog(ELogType::Info, U8String("GL_VENDOR: ") + U8String(GLText(GL_VENDOR)));
    RenderLog(ELogType::Info, U8String("GL_RENDERER: ") + U8String(GLText(GL_RENDERER)));
    RenderLog(ELogType::Info, U8String("GL_VERSION: ") + U8String(GLText(GL_VERSION)));
    RenderLog(ELogType::Info, U8String::Format("GL_MAX_RENDERBUFFER_SIZE: %d", maxRenderbuffer));

    GLint profile = 0;
    // GL_CONTEXT_PROFILE_MASK exists only from 3.2 on, so older contexts keep profile 0 and take
    // the 1.30 line.
    if (GLAD_GL_VERSION_3_2) {
        glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    }
    const bool core = (profile & GL_CONTEXT_CORE_PROFILE_BIT) != 0;
    // The version line is passed as its own source string because GLSL requires #version before
    // any other text, and the shader texts contain none.
    const char* const version = core ? "#version 330 core\n" : "#version 130\n";

    m_vertex_shader = glCreateShader(GL_VERTEX_SHADER);
    CheckGLError(__FILE__, __LINE__, "glCreateShader(GL_VERTEX_SHADER)");
    const char* const vertexSources[] = {version, kVertexShader};
    ORV_GL_CHECK(glShaderSource(m_vertex_shader, 2, vertexSources, nullptr));
    if (!CompileShader(m_vertex_shader, "OpenGL Failed to compile the vertex shader: \n")) {
        return false;
    }
    // A variant that fails to build ends initialize; the programs built before it are still
    // deleted by the destructor.
    for (int program = 0; program < ProgramCount; ++program) {
        if (!buildProgram(static_cast<EProgram>(program), version)) {
            return false;
        }
    }

    // Core profiles draw nothing without a vertex array object; one serves every draw.
    GLuint vertexArray = 0;
    ORV_GL_CHECK(glGenVertexArrays(1, &vertexArray));
    m_vertex_array = vertexArray;
    // The vertex array is bound once here and never unbound in this file, so every later draw uses
    // it.
    ORV_GL_CHECK(glBindVertexArray(m_vertex_array));

    // A single opaque white RGBA texel: multiplying by it leaves the colour unchanged, which is
    // how variant 0 matches the complete program without sampling.
    SBitmap white;
    white.resize(1, 1);
    white.fillColor(SColor(255, 255, 255, 255));
    // The cast relies on this device's createTexture, which always makes an SGLTexture.
    m_default_white_texture =
        static_cast<SGLTexture*>(createTexture(1, 1, white.data(), STextureDesc{STextureDesc::RGBA}));

    RenderLog(ELogType::Info, "RenderInterface Initialization successful! Type: OpenGL");
    return true;
}

bool SGLRenderDevice::buildProgram(EProgram program, const char* version) {
    const GLuint fragment = glCreateShader(GL_FRAGMENT_SHADER);
    CheckGLError(__FILE__, __LINE__, "glCreateShader(GL_FRAGMENT_SHADER)");
    // The shader is stored before compiling so that the destructor deletes it even when
    // compilation fails.
    m_fragment_shaders[program] = fragment;
    // For example, program 2 gets "#define VARIANT 2" and so the dashed-line main; an index with
    // no matching #if branch gets the complete main.
    const std::string variant = "#define VARIANT " + std::to_string(static_cast<int>(program)) + "\n";
    // The order matters: #version first, then the define, then the shared text that tests VARIANT.
    const char* const fragmentSources[] = {version, variant.c_str(), kFragmentShader};
    ORV_GL_CHECK(glShaderSource(fragment, 3, fragmentSources, nullptr));
    if (!CompileShader(fragment, "OpenGL Failed to compile the fragment shader: \n")) {
        return false;
    }
    const GLuint linked = glCreateProgram();
    CheckGLError(__FILE__, __LINE__, "glCreateProgram()");
    // The program is stored before linking so that it is deleted even when linking fails.
    m_programs[program] = linked;
    ORV_GL_CHECK(glAttachShader(linked, m_vertex_shader));
    ORV_GL_CHECK(glAttachShader(linked, fragment));
    // Fixed attribute slots 0, 1, 2 in every program: the draw enables exactly these three arrays.
    for (int attrib = 0; attrib < AttribCount; ++attrib) {
        ORV_GL_CHECK(glBindAttribLocation(linked, static_cast<GLuint>(attrib), kAttribNames[attrib]));
    }
    // Output 0 is oColor; this binding takes effect only at the link that follows.
    ORV_GL_CHECK(glBindFragDataLocation(linked, 0, "oColor"));
    ORV_GL_CHECK(glLinkProgram(linked));
    GLint status = GL_FALSE;
    ORV_GL_CHECK(glGetProgramiv(linked, GL_LINK_STATUS, &status));
    if (status != GL_TRUE) {
        RenderLog(ELogType::Error, "OpenGL Failed to link a shader program");
        return false;
    }
    // Attribute locations are read from the complete program only; the bindings made before the
    // link give every program the same slots.
    if (program == FullProgram) {
        for (int attrib = 0; attrib < AttribCount; ++attrib) {
            m_attribs[attrib] = glGetAttribLocation(linked, kAttribNames[attrib]);
        }
    }
    // Each program keeps its own locations, because each variant drops different unused uniforms.
    for (int uniform = 0; uniform < UniformCount; ++uniform) {
        m_uniforms[program][uniform] =
            kUniformNames[uniform][0] != '\0' ? glGetUniformLocation(linked, kUniformNames[uniform]) : -1;
    }
    // The texture units never change: set once.
    ORV_GL_CHECK(glUseProgram(linked));
    // Sampler uniforms hold texture unit numbers: iTexture reads unit 0 and iMaskTexture reads
    // unit 1, and a variant without a mask has location -1, so its call is ignored. The program
    // has to be in use for glUniform to reach it.
    ORV_GL_CHECK(glUniform1i(m_uniforms[program][Texture], 0));
    ORV_GL_CHECK(glUniform1i(m_uniforms[program][MaskTexture], 1));
    ORV_GL_CHECK(glUseProgram(0));
    return true;
}

// Each create function constructs the matching OpenGL object with new and returns it without
// further checks.
SRenderContext* SGLRenderDevice::createRenderContext(SAppWindow* window) {
    return new SOpenGLRenderContext(window);
}

SRenderContext* SGLRenderDevice::createRenderContext(SRenderTarget* target) {
    return new SOpenGLRenderContext(target);
}

STexture* SGLRenderDevice::createTexture(unsigned width, unsigned height, void* data, const STextureDesc& desc) {
    return new SGLTexture(width, height, data, desc);
}

SRenderTarget* SGLRenderDevice::createRenderTarget(unsigned width, unsigned height) {
    return new SGLRenderTarget(width, height);
}

SVertexBuffer* SGLRenderDevice::createVertexBuffer(SVertexData* data, unsigned count) {
    return new SGLVertexBuffer(data, count);
}

SIndexBuffer* SGLRenderDevice::createIndexBuffer(unsigned* data, unsigned count) {
    return new SGLIndexBuffer(data, count);
}

} // namespace Orv
