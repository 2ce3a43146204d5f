/*
 * Reads a colour from a single style value and blends two colours for transitions. parse tries rgb
 * and rgba calls, "@" colour-chart names, "#" text and the name table, in that order. The first
 * form that matches writes the colour, and a value that fits none leaves it unchanged. interpolate
 * resolves chart references before blending each channel linearly.
 */
#include "orvgui/stylesheet/SColorF_PropertyHandler.h"

#include "orvcore/math/SColorF.h"
#include "orvgui/style/SColorChart.h"

namespace Orv {

namespace {

struct NamedColor {
    const char* name;
    const SColorF* color;
};

// Searched front to back with case ignored. The names are distinct, so at most one entry matches.
const NamedColor kNames[] = {
    {"DarkRed", &SColorF::DarkRed},
    {"Red", &SColorF::Red},
    {"Yellow", &SColorF::Yellow},
    {"Gold", &SColorF::Gold},
    {"DarkGreen", &SColorF::DarkGreen},
    {"Green", &SColorF::Green},
    {"Aqua", &SColorF::Aqua},
    {"DarkAqua", &SColorF::DarkAqua},
    {"DarkBlue", &SColorF::DarkBlue},
    {"Blue", &SColorF::Blue},
    {"Purple", &SColorF::Purple},
    {"DarkPurple", &SColorF::DarkPurple},
    {"White", &SColorF::White},
    {"Gray", &SColorF::Gray},
    {"DarkGray", &SColorF::DarkGray},
    {"Black", &SColorF::Black},
    {"Transparent", &SColorF::Transparent},
};

} // namespace

SColorF_PropertyHandler::SColorF_PropertyHandler() : SStylePropertyHandler(SColorF::StaticClass(), true) {}

SColorF_PropertyHandler* SColorF_PropertyHandler::Get() {
    static SColorF_PropertyHandler handler;
    return &handler;
}

void SColorF_PropertyHandler::parse(void* place, bool pointer, const Groups& values) {
    SColorF* color = Target<SColorF>(place, pointer);
    const SArray<SStyleSheet::Value>* group = FirstGroup(values);
    // Exactly one value is accepted; an empty group or several values leave the colour unchanged.
    if (color == nullptr || group == nullptr || group->size() != 1) {
        return;
    }
    const SStyleSheet::Value& value = (*group)[0];
    // Channels are divided by 255 and alpha is 1, so rgb(255, 51, 0) gives 1.0, 0.2 and 0.0. With
    // fewer than three arguments the colour stays as it was, and extra arguments are ignored.
    if (value.kind == 1 && value.name.equals(U8String("rgb"), true)) {
        if (value.args.size() >= 3) {
            *color = SColorF(value.args[0].toFloat() / 255.0f, value.args[1].toFloat() / 255.0f,
                             value.args[2].toFloat() / 255.0f, 1.0f);
        }
        return;
    }
    // The fourth argument is used as it stands, so rgba(255, 0, 0, 0.5) gives a red with alpha
    // 0.5.
    if (value.kind == 1 && value.name.equals(U8String("rgba"), true)) {
        if (value.args.size() >= 4) {
            *color = SColorF(value.args[0].toFloat() / 255.0f, value.args[1].toFloat() / 255.0f,
                             value.args[2].toFloat() / 255.0f, value.args[3].toFloat());
        }
        return;
    }
    U8String text;
    if (!ValueText(value, text)) {
        return; // a call without arguments names no colour
    }
    // The text after "@" names a chart entry; with no chart in use the colour is left unchanged.
    if (text.data()[0] == '@') {
        if (SColorChart* chart = SColorChart::GetInUse()) {
            *color = chart->getColorRefFromName(text.data() + 1);
        }
        return;
    }
    // The whole text, "#" included, is handed to the SColorF text constructor.
    if (text.data()[0] == '#') {
        *color = SColorF(text.data());
        return;
    }
    for (const NamedColor& named : kNames) {
        if (text.equals(U8String(named.name), true)) {
            *color = *named.color;
            return;
        }
    }
}

// Each channel is start + (end - start) * t; for example, r from 0.2 to 0.6 at t = 0.25 gives 0.3.
// A t outside 0..1 extrapolates, so channels can leave 0..1.
void SColorF_PropertyHandler::interpolate(void* live, void* from, void* to, bool pointer, float t) {
    SColorF* value = Target<SColorF>(live, pointer);
    const SColorF* a = Target<SColorF>(from, pointer);
    const SColorF* b = Target<SColorF>(to, pointer);
    if (value == nullptr || a == nullptr || b == nullptr) {
        return;
    }
    // Chart references blend as the colours they stand for now; the blend is a plain colour.
    const SColorF start = SColorChart::DeRef(*a);
    const SColorF end = SColorChart::DeRef(*b);
    *value = SColorF(start.r + (end.r - start.r) * t, start.g + (end.g - start.g) * t, start.b + (end.b - start.b) * t,
                     start.a + (end.a - start.a) * t);
}

} // namespace Orv
