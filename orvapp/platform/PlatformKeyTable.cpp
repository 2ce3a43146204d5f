/*
 * Builds, at compile time, a table indexed by SDL scancode that holds each key's Windows
 * virtual-key number, and looks keys up in it. Letters, digits, function keys and keypad digits
 * are filled by runs, because their scancodes and virtual keys go up in the same order. The
 * remaining keys come from a list of pairs written over the table afterwards. An entry left at
 * zero means the key has no virtual key.
 */
#include "orvapp/platform/PlatformKeyTable.h"

#include <SDL2/SDL_scancode.h>

#include <array>
#include <utility>

namespace Orv {

namespace {

// Windows virtual-key numbers of the keys that have no named constant in SKey.
constexpr unsigned char VkCapital = 0x14, VkPrior = 0x21, VkNext = 0x22, VkEnd = 0x23, VkHome = 0x24, VkSnapshot = 0x2C,
                        VkLWin = 0x5B, VkRWin = 0x5C, VkApps = 0x5D, VkMultiply = 0x6A, VkAdd = 0x6B, VkSubtract = 0x6D,
                        VkDecimal = 0x6E, VkDivide = 0x6F, VkScroll = 0x91, VkOem1 = 0xBA, VkOemPlus = 0xBB,
                        VkOemComma = 0xBC, VkOemMinus = 0xBD, VkOemPeriod = 0xBE, VkOem2 = 0xBF, VkOem3 = 0xC0,
                        VkOem4 = 0xDB, VkOem5 = 0xDC, VkOem6 = 0xDD, VkOem7 = 0xDE, VkOem102 = 0xE2, VkClear = 0x0C;

constexpr std::array<unsigned char, SDL_NUM_SCANCODES> BuildTable() {
    std::array<unsigned char, SDL_NUM_SCANCODES> t{};
    // SDL's scancodes for A to Z are consecutive, as are the virtual keys 'A' to 'Z', so one
    // offset covers all 26.
    for (int i = 0; i < 26; ++i) {
        t[SDL_SCANCODE_A + i] = static_cast<unsigned char>('A' + i);
    }
    // SDL numbers 0 after 9 (1 to 9, then 0), while the virtual keys run '0' to '9', so 0 is set
    // on its own.
    t[SDL_SCANCODE_0] = '0';
    for (int i = 0; i < 9; ++i) {
        t[SDL_SCANCODE_1 + i] = static_cast<unsigned char>('1' + i);
    }
    for (int i = 0; i < 12; ++i) {
        // F1 to F12 become 0x70 to 0x7B; for example F5 is SDL_SCANCODE_F1 + 4 and gets 0x74.
        t[SDL_SCANCODE_F1 + i] = static_cast<unsigned char>(0x70 + i);
    }
    for (int i = 0; i < 12; ++i) {
        // SDL numbers F13 to F24 apart from F1 to F12, so a second run continues the virtual keys
        // at 0x7C.
        t[SDL_SCANCODE_F13 + i] = static_cast<unsigned char>(0x7C + i);
    }
    // Keypad 0 follows keypad 9 among SDL scancodes, so it is set alone; keypad 1 to 9 get 0x61 to
    // 0x69.
    t[SDL_SCANCODE_KP_0] = 0x60;
    for (int i = 0; i < 9; ++i) {
        t[SDL_SCANCODE_KP_1 + i] = static_cast<unsigned char>(0x61 + i);
    }
    // Several scancodes share one virtual key here: both Enter keys give Enter, and backslash and
    // the non-US hash key both give VkOem5, so the toolkit cannot tell them apart.
    const std::pair<int, unsigned char> named[] = {
        {SDL_SCANCODE_RETURN, SKey::Enter.getCode()},
        {SDL_SCANCODE_KP_ENTER, SKey::Enter.getCode()},
        {SDL_SCANCODE_ESCAPE, SKey::Escape.getCode()},
        {SDL_SCANCODE_BACKSPACE, SKey::Backspace.getCode()},
        {SDL_SCANCODE_TAB, SKey::Tab.getCode()},
        {SDL_SCANCODE_SPACE, SKey::SpaceBar.getCode()},
        {SDL_SCANCODE_MINUS, VkOemMinus},
        {SDL_SCANCODE_EQUALS, VkOemPlus},
        {SDL_SCANCODE_LEFTBRACKET, VkOem4},
        {SDL_SCANCODE_RIGHTBRACKET, VkOem6},
        {SDL_SCANCODE_BACKSLASH, VkOem5},
        {SDL_SCANCODE_NONUSHASH, VkOem5},
        {SDL_SCANCODE_SEMICOLON, VkOem1},
        {SDL_SCANCODE_APOSTROPHE, VkOem7},
        {SDL_SCANCODE_GRAVE, VkOem3},
        {SDL_SCANCODE_COMMA, VkOemComma},
        {SDL_SCANCODE_PERIOD, VkOemPeriod},
        {SDL_SCANCODE_SLASH, VkOem2},
        {SDL_SCANCODE_NONUSBACKSLASH, VkOem102},
        {SDL_SCANCODE_CAPSLOCK, VkCapital},
        {SDL_SCANCODE_PRINTSCREEN, VkSnapshot},
        {SDL_SCANCODE_SCROLLLOCK, VkScroll},
        {SDL_SCANCODE_PAUSE, SKey::Pause.getCode()},
        {SDL_SCANCODE_INSERT, SKey::Insert.getCode()},
        {SDL_SCANCODE_HOME, VkHome},
        {SDL_SCANCODE_PAGEUP, VkPrior},
        {SDL_SCANCODE_DELETE, SKey::Delete.getCode()},
        {SDL_SCANCODE_END, VkEnd},
        {SDL_SCANCODE_PAGEDOWN, VkNext},
        {SDL_SCANCODE_RIGHT, SKey::Right.getCode()},
        {SDL_SCANCODE_LEFT, SKey::Left.getCode()},
        {SDL_SCANCODE_DOWN, SKey::Down.getCode()},
        {SDL_SCANCODE_UP, SKey::Up.getCode()},
        {SDL_SCANCODE_NUMLOCKCLEAR, SKey::NumLock.getCode()},
        {SDL_SCANCODE_KP_DIVIDE, VkDivide},
        {SDL_SCANCODE_KP_MULTIPLY, VkMultiply},
        {SDL_SCANCODE_KP_MINUS, VkSubtract},
        {SDL_SCANCODE_KP_PLUS, VkAdd},
        {SDL_SCANCODE_KP_PERIOD, VkDecimal},
        {SDL_SCANCODE_KP_CLEAR, VkClear},
        {SDL_SCANCODE_APPLICATION, VkApps},
        {SDL_SCANCODE_LCTRL, SKey::LeftControl.getCode()},
        {SDL_SCANCODE_LSHIFT, SKey::LeftShift.getCode()},
        {SDL_SCANCODE_LALT, SKey::LeftAlt.getCode()},
        {SDL_SCANCODE_LGUI, VkLWin},
        {SDL_SCANCODE_RCTRL, SKey::RightControl.getCode()},
        {SDL_SCANCODE_RSHIFT, SKey::RightShift.getCode()},
        {SDL_SCANCODE_RALT, SKey::RightAlt.getCode()},
        {SDL_SCANCODE_RGUI, VkRWin},
    };
    for (const auto& [scancode, vk] : named) {
        t[scancode] = vk;
    }
    return t;
}

// Being constexpr, the table is filled when compiling, so a lookup never depends on any
// initialisation order at startup.
constexpr std::array<unsigned char, SDL_NUM_SCANCODES> Table = BuildTable();

} // namespace

SKey PlatformKeyTable::FromScancode(int scancode) {
    // Negative values and values from SDL_NUM_SCANCODES up give key code 0, the same answer as an
    // unmapped key.
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) {
        return SKey(0);
    }
    return SKey(Table[static_cast<size_t>(scancode)]);
}

} // namespace Orv
