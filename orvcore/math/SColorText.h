#pragma once

// Text form shared by SColor and SColorF: the colour names, the rgba group they write, and the groups they
// read. Include only from the two colour sources.

#include "orvcore/math/SStringifyUtil.h"
#include "orvcore/string/U8String.h"

#include <initializer_list>

namespace Orv::ColorText {

template <class Color> struct NamedColor {
    const char* name;
    const Color* color;
};

// toString tests the names in this order; Transparent is never written or read by name.
template <class Color>
constexpr NamedColor<Color> NamedColors[] = {
    {"DarkRed", &Color::DarkRed},     {"Red", &Color::Red},
    {"Yellow", &Color::Yellow},       {"Gold", &Color::Gold},
    {"DarkGreen", &Color::DarkGreen}, {"Green", &Color::Green},
    {"Aqua", &Color::Aqua},           {"DarkAqua", &Color::DarkAqua},
    {"DarkBlue", &Color::DarkBlue},   {"Blue", &Color::Blue},
    {"Purple", &Color::Purple},       {"DarkPurple", &Color::DarkPurple},
    {"White", &Color::White},         {"Gray", &Color::Gray},
    {"DarkGray", &Color::DarkGray},   {"Black", &Color::Black},
};

// The colour's name, or group(r,g,b,a) with each component written by componentText.
template <class Color, class ComponentText>
U8String Write(const Color& color, const char* group, ComponentText componentText) {
    for (const NamedColor<Color>& named : NamedColors<Color>) {
        if (color == *named.color)
            return U8String(named.name);
    }
    SArray<SStringifyUtil::Value> list;
    SStringifyUtil::Value value;
    value.group = true;
    value.name = group;
    for (auto component : {color.r, color.g, color.b, color.a})
        value.strings.append(componentText(component));
    list.append(value);
    return SStringifyUtil::ComboValue2D(list);
}

// Reads "#hex", a colour name (any case), or the groups rgba32 / rgb32 (components on the 0..1 scale, read
// by fromUnit) and rgba8 / rgb8 (components on the 0..255 scale, read by fromByte); the rgb groups give an
// opaque colour. Anything else leaves Color() and gives false.
template <class Color, class FromUnit, class FromByte>
bool Read(Color& color, const U8String& text, FromUnit fromUnit, FromByte fromByte, decltype(Color::a) opaque) {
    color = Color();
    if (text.empty())
        return false;
    if (text.data()[0] == '#') {
        color = Color(text.data());
        return true;
    }
    for (const NamedColor<Color>& named : NamedColors<Color>) {
        if (text.equals(U8String(named.name), true)) {
            color = *named.color;
            return true;
        }
    }
    SArray<SStringifyUtil::Value> items;
    if (!SStringifyUtil::ParseValue2D(text, items, nullptr) || items.empty())
        return false;
    const SStringifyUtil::Value& first = items[0];
    const SArray<U8String>& args = first.strings;
    const int n = args.size();
    const auto readGroup = [&](auto read, bool withAlpha) {
        if (n < (withAlpha ? 4 : 3))
            return false;
        color = Color(read(args[0]), read(args[1]), read(args[2]), withAlpha ? read(args[3]) : opaque);
        return true;
    };
    if (first.name.equals("rgba32", true))
        return readGroup(fromUnit, true);
    if (first.name.equals("rgb32", true))
        return readGroup(fromUnit, false);
    if (first.name.equals("rgba8", true))
        return readGroup(fromByte, true);
    if (first.name.equals("rgb8", true))
        return readGroup(fromByte, false);
    return false;
}

} // namespace Orv::ColorText
