/*
 * Reads a background size from a style value group into width and height codes, and switches
 * between two sizes during a transition. CodeOf turns each value into a negative keyword code or
 * an integer, and parse applies the result to one axis or both. interpolate never blends; it
 * copies one end.
 */
#include "orvgui/stylesheet/SBackgroundSize_PropertyHandler.h"

#include "orvgui/style/SBackgroundSize.h"

namespace Orv {

namespace {

// Keywords match with case ignored and map by table index, so "Cover" at index 3 gives -1 - 3 =
// -4. Any other text, including that of a value without arguments, is read as an integer.
int32_t CodeOf(const SStyleSheet::Value& value) {
    const U8String text = value.args.empty() ? U8String() : value.args[0];
    const char* const names[] = {"Auto", "Fill", "Contain", "Cover"}; // codes -1 to -4
    for (int i = 0; i < 4; ++i) {
        if (text.equals(U8String(names[i]), true)) {
            return -1 - i;
        }
    }
    return text.toInt32();
}

} // namespace

SBackgroundSize_PropertyHandler::SBackgroundSize_PropertyHandler()
    : SStylePropertyHandler(SBackgroundSize::StaticClass(), true) {}

SBackgroundSize_PropertyHandler* SBackgroundSize_PropertyHandler::Get() {
    static SBackgroundSize_PropertyHandler handler;
    return &handler;
}

void SBackgroundSize_PropertyHandler::parse(void* place, bool pointer, const Groups& values) {
    SBackgroundSize* size = Target<SBackgroundSize>(place, pointer);
    const SArray<SStyleSheet::Value>* group = FirstGroup(values);
    if (size == nullptr || group == nullptr || group->empty()) {
        return;
    }
    if (group->size() == 1) {
        // One value sets both axes. From two values on, only the first two are used.
        size->width = size->height = CodeOf((*group)[0]);
    } else {
        size->width = CodeOf((*group)[0]);
        size->height = CodeOf((*group)[1]);
    }
}

// Sizes are not blended: below t = 1 the live value is a copy of from, and from t = 1 on it is a
// copy of to. A curve that overshoots can reach 1 before the transition ends, and the jump then
// happens at that point.
void SBackgroundSize_PropertyHandler::interpolate(void* live, void* from, void* to, bool pointer, float t) {
    SBackgroundSize* value = Target<SBackgroundSize>(live, pointer);
    const SBackgroundSize* a = Target<SBackgroundSize>(from, pointer);
    const SBackgroundSize* b = Target<SBackgroundSize>(to, pointer);
    if (value == nullptr || a == nullptr || b == nullptr) {
        return;
    }
    *value = t >= 1.0f ? *b : *a;
}

} // namespace Orv
