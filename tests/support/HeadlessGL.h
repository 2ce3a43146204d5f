#pragma once

// The renderer on OpenGL without any X server, for tests and benchmarks of everything that draws.
//
// HeadlessGL makes the application object when none exists (the renderer refuses to start without one),
// with SDL's offscreen video driver unless SDL_VIDEODRIVER is already set: SDL then gives OpenGL contexts
// through EGL on Mesa's llvmpipe, and windows (SAppWindow) can be drawn into and read back with no X server.
// Where SDL's video does not start, the OpenGL device makes its context on EGL without any display
// (EGL_MESA_platform_surfaceless): render targets only.
//
//     TestSupport::HeadlessGL gl;                 // application if needed, SRenderer::Init(OpenGL)
//     ASSERT_TRUE(gl.ok()) << gl.log();
//     Orv::SRenderTarget* target = Orv::SRenderer::CreateRenderTarget(64, 32);
//     ... draw through an SRenderContext over the target ...
//     TestSupport::Picture picture = TestSupport::ReadBack(target);
//     EXPECT_EQ(picture.at(3, 4), (TestSupport::Rgba{255, 0, 0, 255}));
//     picture.writePng("MyTest_Something");     // into the test-output folder (TestPng.h)
//     target->destroy();                          // before gl goes out of scope
//
// Everything made through the renderer (and every window) must be destroyed before the HeadlessGL object,
// which closes the renderer and then deletes the application it made. One at a time per process. Holds no
// gtest dependency, so benchmarks can use it too.
//
// Tests that start SDL's video subsystem themselves should call KeepGLDriverLoaded() first (HeadlessGL calls
// it too): see there.

#include "orvapp/application/SApplication.h"
#include "orvapp/renderer/SRAL.h"
#include "orvapp/renderer/SRenderTarget.h"
#include "orvapp/renderer/SRenderer.h"
#include "orvapp/window/SApplication_Impl.h"
#include "tests/support/TestPng.h"

#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <link.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace TestSupport {

// One pixel, 8 bits per channel.
struct Rgba {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    bool operator==(const Rgba&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Rgba& pixel) {
        return out << '(' << int(pixel.r) << ", " << int(pixel.g) << ", " << int(pixel.b) << ", " << int(pixel.a)
                   << ')';
    }
};

// Pixels read back from a render target: RGBA (premultiplied, as targets hold them), top row first.
struct Picture {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<uint8_t> rgba;

    // The pixel at (x, y), (0, 0) being the top-left corner; zeros outside.
    Rgba at(unsigned x, unsigned y) const {
        if (x >= width || y >= height) {
            return {0, 0, 0, 0};
        }
        const size_t offset = (static_cast<size_t>(y) * width + x) * 4;
        return {rgba[offset], rgba[offset + 1], rgba[offset + 2], rgba[offset + 3]};
    }
    // Writes the picture as <test-output>/<name>.png; its path, or "" on failure.
    std::string writePng(const std::string& name) const { return WritePng(name, width, height, rgba.data()); }
};

// Every channel of `actual` within `tolerance` of `expected`.
inline bool Near(const Rgba& actual, const Rgba& expected, int tolerance = 1) {
    const auto close = [tolerance](uint8_t one, uint8_t other) {
        const int difference = static_cast<int>(one) - static_cast<int>(other);
        return difference <= tolerance && difference >= -tolerance;
    };
    return close(actual.r, expected.r) && close(actual.g, expected.g) && close(actual.b, expected.b) &&
           close(actual.a, expected.a);
}

inline Picture ReadBack(Orv::SRenderTarget* target) {
    Picture picture;
    if (target == nullptr) {
        return picture;
    }
    picture.width = target->getWidth();
    picture.height = target->getHeight();
    picture.rgba.assign(static_cast<size_t>(picture.width) * picture.height * 4, 0);
    target->readPixels(picture.rgba.data());
    return picture;
}

// Mesa leaves a few blocks allocated when its driver is unloaded (SDL_Quit unloads EGL and with it the
// driver). Once the driver is unmapped, LeakSanitizer can no longer name it and the lines of tests/lsan.supp
// miss those blocks. Holding one more reference to the software driver keeps it mapped for the whole process.
// Harmless where the driver is elsewhere or missing.
inline void KeepGLDriverLoaded() {
    // llvmpipe draws on the calling thread: LeakSanitizer's exit scan has tripped over the thread-local
    // blocks of its worker threads, and with tests running side by side the workers only compete for cores.
    setenv("LP_NUM_THREADS", "0", 0);
    static void* const driver = dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_LOCAL);
    (void)driver;
}

// Marks every library mapped now as never to be unloaded. Once the GL stack is up this pins what it pulled in
// (LLVM among them): a library with thread-local storage that is unloaded before the leak check leaves a
// dangling TLS block that makes LeakSanitizer crash while it scans the threads.
inline void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name != nullptr && info->dlpi_name[0] != '\0') {
                // RTLD_NOLOAD: only what is mapped already; RTLD_NODELETE keeps it mapped until exit.
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            }
            return 0;
        },
        nullptr);
}

// Initialises the renderer with the OpenGL device for the object's lifetime.
class HeadlessGL {
public:
    HeadlessGL() {
        KeepGLDriverLoaded();
        if (Orv::SApplication_Impl::s_instance == nullptr) {
            const bool chosen = std::getenv("SDL_VIDEODRIVER") != nullptr;
            if (!chosen) {
                setenv("SDL_VIDEODRIVER", "offscreen", 1);
            }
            m_application = std::make_unique<Orv::SApplication>();
            if (!chosen) {
                unsetenv("SDL_VIDEODRIVER");
            }
        }
        m_initialized = Orv::SRenderer::Init(Orv::SRenderer::OpenGL);
        PinLoadedLibraries();
        m_ok = m_initialized && Orv::SRAL::Get() != nullptr && Orv::SRAL::Get()->getDevice() != nullptr;
    }
    ~HeadlessGL() {
        PinLoadedLibraries(); // also what was loaded since, for windows on a display
        if (m_initialized) {
            Orv::SRenderer::Close();
        }
        m_application.reset();
    }
    HeadlessGL(const HeadlessGL&) = delete;
    HeadlessGL& operator=(const HeadlessGL&) = delete;

    // True when the OpenGL device is initialised and resources can be made.
    bool ok() const { return m_ok; }
    // What to print when ok() is false.
    std::string log() const {
        return m_ok ? std::string("OpenGL device ready")
                    : std::string("no OpenGL device: EGL surfaceless (Mesa) or SDL's video driver is needed; "
                                  "see the log lines above");
    }

private:
    std::unique_ptr<Orv::SApplication> m_application; // made here when none existed
    bool m_initialized = false;
    bool m_ok = false;
};

} // namespace TestSupport
