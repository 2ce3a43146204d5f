#pragma once

// Writes pictures that visual tests drew as PNG files into the build's test-output folder, so that anyone can
// open and look at them. The folder is build/<config>/test-output (beside the bin/ folder that holds the test
// programs), or $QVK_TEST_OUTPUT_DIR when set; it is created when missing.
//
//     const std::string path = TestSupport::WritePng("RenderTest_Clear", width, height, rgba.data());
//     EXPECT_FALSE(path.empty());

#include "orvcore/image/SBitmap.h"
#include "orvcore/string/U8String.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace TestSupport {

// The test-output folder (created when missing), or "" when it cannot be made.
inline std::filesystem::path TestOutputDir() {
    std::filesystem::path folder;
    if (const char* overridden = std::getenv("QVK_TEST_OUTPUT_DIR"); overridden != nullptr && *overridden != '\0') {
        folder = overridden;
    } else {
        std::error_code error;
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (error) {
            return {};
        }
        folder = program.parent_path().parent_path() / "test-output";
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    return error ? std::filesystem::path() : folder;
}

// Writes width x height RGBA pixels (8 bits per channel, top row first, as SRenderTarget::readPixels gives
// them) as <test-output>/<name>.png and returns the file's path; "" when it could not be written. Names
// should say which test drew the picture ("RenderContextTest_ScissoredClear").
inline std::string WritePng(const std::string& name, unsigned width, unsigned height, const uint8_t* rgba) {
    const std::filesystem::path folder = TestOutputDir();
    if (folder.empty() || rgba == nullptr || width == 0 || height == 0) {
        return "";
    }
    const std::string path = (folder / (name + ".png")).string();
    const Orv::SBitmap bitmap(rgba, width, height);
    return bitmap.writeToFile(Orv::U8String(path.c_str())) ? path : "";
}

} // namespace TestSupport
