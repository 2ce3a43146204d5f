/*
 * Implements the rich text edit box style, which adds nothing to SAbstractTextEdit_Style: no
 * reflected fields and a defaulted constructor. Only cloning and same-class assignment are its
 * own.
 */
#include "orvgui/style/SRichTextEditBox_Style.h"

#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SRichTextEditBox_Style, SAbstractTextEdit_Style);
ORV_REFLECT_FIELDS(SRichTextEditBox_Style) {}

SRichTextEditBox_Style::SRichTextEditBox_Style() = default;

SRichTextEditBox_Style::SRichTextEditBox_Style(const SRichTextEditBox_Style& other) = default;

SRichTextEditBox_Style& SRichTextEditBox_Style::operator=(const SRichTextEditBox_Style& other) = default;

SRichTextEditBox_Style::~SRichTextEditBox_Style() = default;

SStyle* SRichTextEditBox_Style::clone() const {
    return new SRichTextEditBox_Style(*this);
}

// Reached through the SStyle base. A source of another class asserts and is otherwise ignored, and
// self-assignment does nothing.
void SRichTextEditBox_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const SRichTextEditBox_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
