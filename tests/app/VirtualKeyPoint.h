#pragma once

// Where a key of the virtual keyboard lies, for tests that press keys with the pointer.

#include "app/editor/UIVirtualKeyboard.h"
#include "app/editor/UIVirtualKeyboardPanel.h"
#include "orvgui/controls/SScrollBox.h"

#include <algorithm>

namespace AppTest {

// The point at `across` of key `key`'s width and `depth` (0 top, 1 bottom) of the keyboard's height, in window
// units. With `scroll` the keyboard is first scrolled so that the key shows in the middle, and `settle()` runs
// the frames that move it there before the point is taken.
template <typename Settle>
Orv::SVec2 VirtualKeyPoint(Qvk::UIVirtualKeyboardPanel* panel, int key, float across, float depth, bool scroll,
                           Settle settle) {
    Qvk::UIVirtualKeyboard* keyboard = panel->getKeyboard();
    Orv::SArray<Qvk::UIVirtualKeyboard::Key> keys;
    const Orv::SVec2 size = keyboard->getGeometry().getSize();
    const float octave = size.x / static_cast<float>(keyboard->getOctaveCount());
    Qvk::UIVirtualKeyboard::buildOctaveKeys(keys, octave, size.y);
    const Qvk::UIVirtualKeyboard::Key& shape = keys[static_cast<unsigned>(key % 12)];
    const float x = static_cast<float>(key / 12) * octave + shape.position.x + shape.size.x * across;
    if (scroll) {
        Orv::SScrollBox* box = panel->getKeyboardScroll();
        const float view = box->getView()->getGeometry().getSize().x;
        box->setScrollPosition(Orv::SVec2(std::max(0.0f, x - view / 2.0f), 0.0f), false);
        settle();
    }
    return keyboard->getGeometry().getAbsolutePosition() + Orv::SVec2(x, depth * size.y);
}

} // namespace AppTest
