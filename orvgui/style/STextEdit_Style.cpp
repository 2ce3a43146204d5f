/*
 * Gives the framed text edit its border, rounded corners, padding and chart colours on top of the
 * edit box style, adding no fields; copying, cloning and assignment follow the base pattern.
 */
#include "orvgui/style/STextEdit_Style.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/StyleDefaults.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(STextEdit_Style, STextEditBox_Style);
ORV_REFLECT_FIELDS(STextEdit_Style) {}

// Each default goes through a fluent setter with `modified` false, so none of them is marked and
// no invalidation is requested while constructing.
STextEdit_Style::STextEdit_Style() {
    BorderRadius(SRectCornerF(2.0f), false);
    Padding(SRectF(4.0f, 2.0f, 4.0f, 2.0f), false);
    BorderColor(ChartRef(&SColorChart::m_TextEditBorder), false);
    Border(SRectF(1.0f), false);
    BackgroundColor(ChartRef(&SColorChart::m_TextEditBackground), false);
    PaddingSize(EPaddingSize::NoBorder, false);
}

STextEdit_Style::STextEdit_Style(const STextEdit_Style& other) = default;

STextEdit_Style& STextEdit_Style::operator=(const STextEdit_Style& other) = default;

STextEdit_Style::~STextEdit_Style() = default;

SStyle* STextEdit_Style::clone() const {
    return new STextEdit_Style(*this);
}

void STextEdit_Style::assignment(const SStyle* other) {
    const auto* source = dynamic_cast<const STextEdit_Style*>(other);
    assert(source != nullptr && "a style is assigned only from a style of its own class");
    if (source != nullptr && source != this) {
        *this = *source;
    }
}

} // namespace Orv
