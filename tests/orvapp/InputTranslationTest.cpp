/*
 * Checks input conversions that need no window or GL context: UTF-8 typed text into UTF-16 units
 * with U+FFFD for ill-formed bytes, fractional wheel deltas into whole notches, sided modifiers
 * into generic message codes, SDL scancodes into Windows virtual keys, the key state table
 * together with SDL's mouse button mask, and the X11 display scale. Most tests are case tables
 * checked one by one, with the input printed on failure.
 */
#include "orvapp/input/InputTranslation.h"
#include "orvapp/input/KeyStateTable.h"
#include "orvapp/platform/PlatformApplication.h"
#include "orvapp/platform/PlatformKeyTable.h"
#include "orvapp/platform/PlatformX11.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using Orv::InputTranslation;
using Orv::KeyStateTable;
using Orv::PlatformKeyTable;
using Orv::SKey;

namespace {

// The output buffer holds capacity units and is then shrunk to the count the converter returns, so
// the result is exactly what was written. A small capacity lets a test force a short buffer.
std::vector<char16_t> Units(const std::string& text, size_t capacity = 64) {
    std::vector<char16_t> out(capacity);
    out.resize(InputTranslation::Utf8ToUtf16(text.data(), text.size(), out.data(), capacity));
    return out;
}

} // namespace

TEST(InputTranslationTest, TypedTextBecomesUtf16Units) {
    struct Case {
        std::string utf8;
        std::vector<char16_t> units;
    };
    // As the table shows, each maximal ill-formed subpart becomes one U+FFFD. E4 B8 is one
    // cut-short prefix, while C0, each byte of ED A0 80 and each byte of F4 90 80 80 is replaced
    // on its own.
    const Case cases[] = {
        {"a", {u'a'}},
        {"\xE4\xB8\xAD", {0x4E2D}},             // 中
        {"\xC3\xA9x", {0x00E9, u'x'}},          // é then x
        {"\xF0\x9F\x98\x80", {0xD83D, 0xDE00}}, // U+1F600 as a surrogate pair
        {"\xFF"
         "a",
         {0xFFFD, u'a'}},                                       // a byte that never starts a character
        {"\xE4\xB8", {0xFFFD}},                                 // cut short: one ill-formed subpart
        {"\xC0\xAF", {0xFFFD, 0xFFFD}},                         // overlong "/"
        {"\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},             // an encoded surrogate
        {"\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}}, // past U+10FFFF
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Units(c.utf8), c.units) << "for " << c.utf8.size() << " bytes";
    }
    // A pair never splits at the end of the buffer.
    EXPECT_EQ(Units("a\xF0\x9F\x98\x80", 2), (std::vector<char16_t>{u'a'}));
}

TEST(InputTranslationTest, WheelStepsAreWholeNotchesInTheirDirection) {
    InputTranslation::WheelAccumulator wheel;
    // Whole deltas pass straight through as that many steps, in either direction.
    EXPECT_EQ(wheel.add(1.0f), 1);
    EXPECT_EQ(wheel.add(-1.0f), -1);
    EXPECT_EQ(wheel.add(3.0f), 3);
    // Fine scrolling builds up to a whole notch.
    EXPECT_EQ(wheel.add(0.4f), 0);
    EXPECT_EQ(wheel.add(0.4f), 0);
    // 0.4 + 0.4 + 0.2 reaches 1.0, so only the third call yields a step.
    EXPECT_EQ(wheel.add(0.2f), 1);
    int steps = 0;
    // Ten additions of 0.1 together give exactly one step.
    for (int i = 0; i < 10; ++i) {
        steps += wheel.add(0.1f);
    }
    EXPECT_EQ(steps, 1);
    // Turning back drops what had built up the other way.
    EXPECT_EQ(wheel.add(0.6f), 0);
    // The reversal discards the built-up +0.6 and starts over from -0.6. Adding -0.4 then reaches
    // -1.0, giving one step down rather than none.
    EXPECT_EQ(wheel.add(-0.6f), 0);
    EXPECT_EQ(wheel.add(-0.4f), -1);
    EXPECT_EQ(wheel.add(0.0f), 0);
}

TEST(InputTranslationTest, KeyMessagesCarryTheGenericModifierCodes) {
    // Left and right variants map to one generic code per modifier (0x10 shift, 0x11 control, 0x12
    // alt). Other keys come back unchanged.
    EXPECT_EQ(InputTranslation::MessageKey(SKey::LeftShift).getCode(), 0x10);
    EXPECT_EQ(InputTranslation::MessageKey(SKey::RightShift).getCode(), 0x10);
    EXPECT_EQ(InputTranslation::MessageKey(SKey::LeftControl).getCode(), 0x11);
    EXPECT_EQ(InputTranslation::MessageKey(SKey::RightControl).getCode(), 0x11);
    EXPECT_EQ(InputTranslation::MessageKey(SKey::LeftAlt).getCode(), 0x12);
    EXPECT_EQ(InputTranslation::MessageKey(SKey::RightAlt).getCode(), 0x12);
    EXPECT_EQ(InputTranslation::MessageKey(SKey::A), SKey::A);
    EXPECT_EQ(InputTranslation::MessageKey(SKey::Escape), SKey::Escape);
}

TEST(InputTranslationTest, ScancodesMapToWindowsVirtualKeys) {
    struct Case {
        int scancode;
        int vk;
    };
    const Case cases[] = {
        {SDL_SCANCODE_A, 0x41},           {SDL_SCANCODE_Z, 0x5A},
        {SDL_SCANCODE_0, 0x30},           {SDL_SCANCODE_1, 0x31},
        {SDL_SCANCODE_9, 0x39},           {SDL_SCANCODE_F1, 0x70},
        {SDL_SCANCODE_F12, 0x7B},         {SDL_SCANCODE_F24, 0x87},
        {SDL_SCANCODE_KP_0, 0x60},        {SDL_SCANCODE_KP_9, 0x69},
        {SDL_SCANCODE_KP_ENTER, 0x0D},    {SDL_SCANCODE_RETURN, 0x0D},
        {SDL_SCANCODE_SPACE, 0x20},       {SDL_SCANCODE_ESCAPE, 0x1B},
        {SDL_SCANCODE_BACKSPACE, 0x08},   {SDL_SCANCODE_TAB, 0x09},
        {SDL_SCANCODE_LEFT, 0x25},        {SDL_SCANCODE_UP, 0x26},
        {SDL_SCANCODE_RIGHT, 0x27},       {SDL_SCANCODE_DOWN, 0x28},
        {SDL_SCANCODE_INSERT, 0x2D},      {SDL_SCANCODE_DELETE, 0x2E},
        {SDL_SCANCODE_HOME, 0x24},        {SDL_SCANCODE_END, 0x23},
        {SDL_SCANCODE_PAGEUP, 0x21},      {SDL_SCANCODE_PAGEDOWN, 0x22},
        {SDL_SCANCODE_COMMA, 0xBC},       {SDL_SCANCODE_PERIOD, 0xBE},
        {SDL_SCANCODE_SEMICOLON, 0xBA},   {SDL_SCANCODE_GRAVE, 0xC0},
        {SDL_SCANCODE_LSHIFT, 0xA0},      {SDL_SCANCODE_RSHIFT, 0xA1},
        {SDL_SCANCODE_LCTRL, 0xA2},       {SDL_SCANCODE_RCTRL, 0xA3},
        {SDL_SCANCODE_LALT, 0xA4},        {SDL_SCANCODE_RALT, 0xA5},
        {SDL_SCANCODE_LGUI, 0x5B},        {SDL_SCANCODE_NUMLOCKCLEAR, 0x90},
        {SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDL_SCANCODE_UNKNOWN, 0},
        {SDL_SCANCODE_MUTE, 0},           {-1, 0},
        {SDL_NUM_SCANCODES, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlatformKeyTable::FromScancode(c.scancode).getCode(), c.vk) << "scancode " << c.scancode;
    }
}

TEST(InputTranslationTest, KeyStateKeepsLeftAndRightApartAndAnswersGenericCodes) {
    KeyStateTable keys;
    keys.press(SKey::RightShift);
    EXPECT_TRUE(keys.isDown(SKey::RightShift));
    EXPECT_FALSE(keys.isDown(SKey::LeftShift));
    // A generic code asks whether either side of that modifier is down.
    EXPECT_TRUE(keys.isDown(SKey(0x10)));
    EXPECT_FALSE(keys.isDown(SKey(0x11)));
    // An auto-repeated key-down keeps the key down; one release lets it go.
    keys.press(SKey::A);
    // Presses are not counted, so a single release after two presses is enough to leave the key
    // up.
    keys.press(SKey::A);
    EXPECT_TRUE(keys.isDown(SKey::A));
    keys.release(SKey::A);
    EXPECT_FALSE(keys.isDown(SKey::A));
    keys.press(SKey::LeftAlt);
    EXPECT_TRUE(keys.isDown(SKey(0x12)));
    keys.clear();
    EXPECT_FALSE(keys.isDown(SKey(0x10)) || keys.isDown(SKey::LeftAlt));

    // Mouse buttons come from the global button mask, not from the key table.
    using Orv::PlatformApplication;
    // IsDown takes the key table and an SDL button mask. A mouse key is looked up in the mask
    // only, so MouseMiddle is found in a combined mask.
    EXPECT_TRUE(PlatformApplication::IsDown(keys, SDL_BUTTON_LMASK, SKey::MouseLeft));
    EXPECT_FALSE(PlatformApplication::IsDown(keys, SDL_BUTTON_LMASK, SKey::MouseRight));
    EXPECT_TRUE(PlatformApplication::IsDown(keys, SDL_BUTTON_RMASK | SDL_BUTTON_MMASK, SKey::MouseMiddle));
    EXPECT_TRUE(PlatformApplication::IsDown(keys, SDL_BUTTON_X2MASK, SKey::MouseThumb2));
    EXPECT_FALSE(PlatformApplication::IsDown(keys, SDL_BUTTON_LMASK, SKey::A));
}

TEST(InputTranslationTest, DisplayScaleFromXftDpiOrTheScreenSize) {
    using Orv::PlatformX11;
    struct Case {
        float xftDpi, screenDpi, scale;
    };
    // A nonzero Xft DPI gives xft / 96 exactly (100 gives 100/96, unrounded). Otherwise screen DPI
    // / 96 is rounded to the nearest quarter with a floor of 1: 190 gives 1.98, which rounds to
    // 2.0; 100 gives 1.04, which rounds to 1.0; 60 gives 0.625, which is clamped to 1.
    const Case cases[] = {
        {144.0f, 100.0f, 1.5f}, // the desktop's setting wins, exactly
        {120.0f, 0.0f, 1.25f},  //
        {100.0f, 0.0f, 100.0f / 96.0f},
        {0.0f, 100.0f, 1.0f},  // a plain Xvfb
        {0.0f, 96.0f, 1.0f},   //
        {0.0f, 144.0f, 1.5f},  // Xvfb -dpi 144
        {0.0f, 120.0f, 1.25f}, //
        {0.0f, 190.0f, 2.0f},  // the nearest quarter step
        {0.0f, 60.0f, 1.0f},   // never below 1
        {0.0f, 0.0f, 1.0f},    // unknown size
    };
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(PlatformX11::ScaleFor(c.xftDpi, c.screenDpi), c.scale) << c.xftDpi << " / " << c.screenDpi;
    }
}
