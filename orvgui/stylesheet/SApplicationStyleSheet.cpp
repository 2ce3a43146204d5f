/*
 * Keeps the one application style sheet in a function-local static: Set parses text into it, and
 * Get returns it or null.
 */
#include "orvgui/stylesheet/SApplicationStyleSheet.h"

#include "orvgui/stylesheet/SStyleSheet.h"

#include <memory>

namespace Orv {

namespace {

std::unique_ptr<SStyleSheet>& Sheet() {
    static std::unique_ptr<SStyleSheet> sheet;
    return sheet;
}

} // namespace

bool SApplicationStyleSheet::Set(const U8String& text) {
    std::unique_ptr<SStyleSheet>& sheet = Sheet();
    if (text.empty()) {
        sheet.reset();
        return false;
    }
    if (!sheet) {
        sheet = std::make_unique<SStyleSheet>();
    }
    // A failed parse drops the sheet, including one set earlier, so Get then returns null.
    if (!sheet->deserialize(text, nullptr)) {
        sheet.reset();
        return false;
    }
    return true;
}

SStyleSheet* SApplicationStyleSheet::Get() {
    return Sheet().get();
}

} // namespace Orv
