/*
 * Wraps one key-code byte in a small value type whose comparisons work on that byte alone, so keys
 * can be tested for equality, sorted and used as ordered-container keys. Named constants give the
 * codes of the mouse buttons and keyboard keys. The constants are declared in the class and
 * defined after it, once the type is complete.
 */
#pragma once

#include <cstdint>

namespace Orv {

// One-byte code of a keyboard key or mouse button. The codes are the Windows virtual-key numbers on every
// platform, because preference and key-binding files store them.
class SKey {
public:
    // A default key has code 0, the same code as both wheel constants, so it compares equal to
    // MouseScrollUp and MouseScrollDown.
    SKey() = default;
    // Implicit, so a raw byte converts wherever an SKey is expected; an int argument is narrowed
    // to unsigned char, so 300 becomes 44.
    constexpr SKey(unsigned char code) : m_code(code) {}

    // The raw byte, the form in which preference and key-binding files keep a key.
    constexpr unsigned char getCode() const { return m_code; }

    constexpr bool operator==(const SKey& o) const { return m_code == o.m_code; }
    constexpr bool operator!=(const SKey& o) const { return m_code != o.m_code; }
    // Ordering follows the code only: A (65) sorts before NumPad0 (96), and F1 (112) after both.
    constexpr bool operator<(const SKey& o) const { return m_code < o.m_code; }
    constexpr bool operator<=(const SKey& o) const { return m_code <= o.m_code; }
    constexpr bool operator>(const SKey& o) const { return m_code > o.m_code; }
    constexpr bool operator>=(const SKey& o) const { return m_code >= o.m_code; }

    // The mouse buttons use codes 1, 2, 4, 5 and 6; no constant here has code 3.
    static const SKey MouseLeft;
    static const SKey MouseRight;
    static const SKey MouseMiddle;
    static const SKey MouseThumb1;
    static const SKey MouseThumb2;
    // Wheel steps have no virtual-key number; they keep code 0 and nothing compares against them.
    static const SKey MouseScrollUp;
    static const SKey MouseScrollDown;
    static const SKey Backspace;
    static const SKey Tab;
    static const SKey Enter;
    static const SKey Menu; // the Alt key
    static const SKey Pause;
    static const SKey Escape;
    static const SKey SpaceBar;
    static const SKey Left;
    static const SKey Up;
    static const SKey Right;
    static const SKey Down;
    static const SKey Insert;
    static const SKey Delete;
    // The digit codes 48 to 57 equal the ASCII digits, so '0' + n gives the code of digit n, and
    // NumPadN is always DigitN plus 48.
    static const SKey Zero, One, Two, Three, Four, Five, Six, Seven, Eight, Nine;
    // The letter codes 65 to 90 equal the ASCII upper-case letters, so 'A' + i gives the i-th
    // letter's code; lower-case letters have no codes of their own.
    static const SKey A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z;
    static const SKey NumPad0, NumPad1, NumPad2, NumPad3, NumPad4, NumPad5, NumPad6, NumPad7, NumPad8, NumPad9;
    // F1 to F12 are consecutive from 112, so Fn has code 111 + n, e.g. F5 is 116.
    static const SKey F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12;
    static const SKey NumLock;
    // Left and right modifiers have separate codes, paired from 160 to 165, so a test for "any
    // Shift" must check both; Menu (18) is another code again, distinct from LeftAlt and RightAlt.
    static const SKey LeftShift;
    static const SKey RightShift;
    static const SKey LeftControl;
    static const SKey RightControl;
    static const SKey LeftAlt;
    static const SKey RightAlt;
    static const SKey Command;

private:
    unsigned char m_code = 0;
};

// Inline definitions give each constant a single definition shared by every file that includes
// this header, with no source file needed.
inline constexpr SKey SKey::MouseLeft{1};
inline constexpr SKey SKey::MouseRight{2};
inline constexpr SKey SKey::MouseMiddle{4};
inline constexpr SKey SKey::MouseThumb1{5};
inline constexpr SKey SKey::MouseThumb2{6};
// Both wheel constants have code 0, so comparisons cannot tell the two directions apart.
inline constexpr SKey SKey::MouseScrollUp{0};
inline constexpr SKey SKey::MouseScrollDown{0};
inline constexpr SKey SKey::Backspace{8};
inline constexpr SKey SKey::Tab{9};
inline constexpr SKey SKey::Enter{13};
inline constexpr SKey SKey::Menu{18};
inline constexpr SKey SKey::Pause{19};
inline constexpr SKey SKey::Escape{27};
inline constexpr SKey SKey::SpaceBar{32};
inline constexpr SKey SKey::Left{37};
inline constexpr SKey SKey::Up{38};
inline constexpr SKey SKey::Right{39};
inline constexpr SKey SKey::Down{40};
inline constexpr SKey SKey::Insert{45};
inline constexpr SKey SKey::Delete{46};
inline constexpr SKey SKey::Zero{48};
inline constexpr SKey SKey::One{49};
inline constexpr SKey SKey::Two{50};
inline constexpr SKey SKey::Three{51};
inline constexpr SKey SKey::Four{52};
inline constexpr SKey SKey::Five{53};
inline constexpr SKey SKey::Six{54};
inline constexpr SKey SKey::Seven{55};
inline constexpr SKey SKey::Eight{56};
inline constexpr SKey SKey::Nine{57};
inline constexpr SKey SKey::A{65};
inline constexpr SKey SKey::B{66};
inline constexpr SKey SKey::C{67};
inline constexpr SKey SKey::D{68};
inline constexpr SKey SKey::E{69};
inline constexpr SKey SKey::F{70};
inline constexpr SKey SKey::G{71};
inline constexpr SKey SKey::H{72};
inline constexpr SKey SKey::I{73};
inline constexpr SKey SKey::J{74};
inline constexpr SKey SKey::K{75};
inline constexpr SKey SKey::L{76};
inline constexpr SKey SKey::M{77};
inline constexpr SKey SKey::N{78};
inline constexpr SKey SKey::O{79};
inline constexpr SKey SKey::P{80};
inline constexpr SKey SKey::Q{81};
inline constexpr SKey SKey::R{82};
inline constexpr SKey SKey::S{83};
inline constexpr SKey SKey::T{84};
inline constexpr SKey SKey::U{85};
inline constexpr SKey SKey::V{86};
inline constexpr SKey SKey::W{87};
inline constexpr SKey SKey::X{88};
inline constexpr SKey SKey::Y{89};
inline constexpr SKey SKey::Z{90};
inline constexpr SKey SKey::NumPad0{96};
inline constexpr SKey SKey::NumPad1{97};
inline constexpr SKey SKey::NumPad2{98};
inline constexpr SKey SKey::NumPad3{99};
inline constexpr SKey SKey::NumPad4{100};
inline constexpr SKey SKey::NumPad5{101};
inline constexpr SKey SKey::NumPad6{102};
inline constexpr SKey SKey::NumPad7{103};
inline constexpr SKey SKey::NumPad8{104};
inline constexpr SKey SKey::NumPad9{105};
inline constexpr SKey SKey::F1{112};
inline constexpr SKey SKey::F2{113};
inline constexpr SKey SKey::F3{114};
inline constexpr SKey SKey::F4{115};
inline constexpr SKey SKey::F5{116};
inline constexpr SKey SKey::F6{117};
inline constexpr SKey SKey::F7{118};
inline constexpr SKey SKey::F8{119};
inline constexpr SKey SKey::F9{120};
inline constexpr SKey SKey::F10{121};
inline constexpr SKey SKey::F11{122};
inline constexpr SKey SKey::F12{123};
inline constexpr SKey SKey::NumLock{144};
inline constexpr SKey SKey::LeftShift{160};
inline constexpr SKey SKey::RightShift{161};
inline constexpr SKey SKey::LeftControl{162};
inline constexpr SKey SKey::RightControl{163};
inline constexpr SKey SKey::LeftAlt{164};
inline constexpr SKey SKey::RightAlt{165};
inline constexpr SKey SKey::Command{192};

} // namespace Orv
