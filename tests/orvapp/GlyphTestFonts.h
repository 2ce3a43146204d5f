#pragma once

// Fonts and helpers shared by the font and glyph tests. The system fonts come from scripts/install-deps
// (fonts-wqy-microhei, fonts-dejavu-core).

#include "orvapp/text/SFontCollection.h"
#include "orvapp/text/SFontManager.h"

#include "tests/support/TestData.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace GlyphTest {

inline const char* const WqyFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
inline const char* const DejaVuFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Small fixtures written by tests/data/fonts/make_fixtures.py.
inline const std::string TinyFont = std::string(QVK_TEST_DATA_DIR) + "/fonts/tiny.ttf";
inline const std::string NoNameFont = std::string(QVK_TEST_DATA_DIR) + "/fonts/noname.ttf";

inline bool HaveTestFonts() {
    return std::filesystem::exists(WqyFont) && std::filesystem::exists(DejaVuFont);
}

// Registers WenQuanYi Micro Hei, DejaVu Sans and the tiny fixture once per process and gives their font ids. Every test
// that adds fonts to the process-wide registry goes through here first, so WenQuanYi is the default face.
struct TestFontIds {
    uint8_t wqy = 255;
    uint8_t dejavu = 255;
    uint8_t tiny = 255;
};

inline TestFontIds EnsureTestFonts() {
    static const TestFontIds ids = [] {
        Orv::SFontCollection::AddFontFile(Orv::U8String(WqyFont));
        Orv::SFontCollection::AddFontFile(Orv::U8String(DejaVuFont));
        Orv::SFontCollection::AddFontFile(Orv::U8String(TinyFont.c_str()));
        TestFontIds found;
        Orv::SFontManager* manager = Orv::SFontManager::Get();
        for (size_t id = 0; id < manager->getFontCount(); ++id) {
            const std::string file = manager->getFont(static_cast<uint8_t>(id))->fileName.data();
            if (file == WqyFont && found.wqy == 255) {
                found.wqy = static_cast<uint8_t>(id);
            } else if (file == DejaVuFont && found.dejavu == 255) {
                found.dejavu = static_cast<uint8_t>(id);
            } else if (file == TinyFont && found.tiny == 255) {
                found.tiny = static_cast<uint8_t>(id);
            }
        }
        return found;
    }();
    return ids;
}

// Runs one test of this program in a fresh process (so that the process-wide font registry starts
// empty), with QVK_FRESH_PROCESS=1 and the extra environment entries; returns its exit status and
// fills `output` with what it printed (the log lines).
inline int RunInFreshProcess(const std::string& testName, const std::vector<std::string>& environment,
                             std::string& output) {
    TestSupport::TempDir scratch;
    const std::string logFile = scratch.file("output.txt");
    std::vector<std::string> extra = environment;
    extra.push_back("QVK_FRESH_PROCESS=1");
    if (std::getenv("LSAN_OPTIONS") == nullptr) {
        // As CTest runs the tests: leaks inside system libraries (fontconfig's caches) are not ours.
        extra.push_back(std::string("LSAN_OPTIONS=suppressions=") + QVK_TEST_DATA_DIR + "/../lsan.supp");
    }
    char self[4096];
    const ssize_t selfLength = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string program = selfLength > 0 ? std::string(self, selfLength) : std::string("/proc/self/exe");
    const pid_t pid = TestSupport::Spawn({program, "--gtest_filter=" + testName}, extra, logFile.c_str());
    const int status = pid > 0 ? TestSupport::WaitExit(pid) : -1;
    output.clear();
    for (const std::string& line : TestSupport::ReadLines(logFile)) {
        output += line + "\n";
    }
    return status;
}

// True inside a process started by RunInFreshProcess; such tests skip in a normal run.
inline bool InFreshProcess() {
    const char* value = std::getenv("QVK_FRESH_PROCESS");
    return value != nullptr && std::string(value) == "1";
}

} // namespace GlyphTest
