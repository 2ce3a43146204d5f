/*
 * Implements the progress bar's style. The default colours are looked up through
 * UiParts::ChartColor by chart name, each given a default colour. Copying is member-wise.
 * Assignment takes the box part from any box style, and the radius and colours only from another
 * progress-bar style.
 */
#include "app/widgets/UIProgressBar_Style.h"

#include "app/ui/UiParts.h"
#include "orvcore/reflect/SReflect.h"

#include <cassert>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIProgressBar_Style, Orv::SBox_Style);
ORV_REFLECT_FIELDS(UIProgressBar_Style) {}

namespace {} // namespace

UIProgressBar_Style::UIProgressBar_Style()
    : m_BackgroundColor(UiParts::ChartColor("ProgressBar.BackgroundColor", Orv::SColorF(0.0f, 0.0f, 0.0f, 0.5f))),
      m_ForegroundColor(UiParts::ChartColor("ProgressBar.ForegroundColor", Orv::SColorF(0.0f, 0.8f, 1.0f))) {}

UIProgressBar_Style::UIProgressBar_Style(const UIProgressBar_Style& other) = default;

UIProgressBar_Style& UIProgressBar_Style::operator=(const UIProgressBar_Style& other) = default;

UIProgressBar_Style::~UIProgressBar_Style() = default;

Orv::SStyle* UIProgressBar_Style::clone() const {
    return new UIProgressBar_Style(*this);
}

void UIProgressBar_Style::assignment(const Orv::SStyle* other) {
    const auto* box = dynamic_cast<const Orv::SBox_Style*>(other);
    assert(box != nullptr && "a style is assigned only from a style of its own family");
    // Assignment from itself returns at once. When the assert is compiled out, a source that is
    // not a box style changes nothing.
    if (box == nullptr || box == this) {
        return;
    }
    static_cast<Orv::SBox_Style&>(*this) = *box;
    // From a plain box style, the radius and colours keep their current values.
    if (const auto* own = dynamic_cast<const UIProgressBar_Style*>(other)) {
        m_CornerRadius = own->m_CornerRadius;
        m_BackgroundColor = own->m_BackgroundColor;
        m_ForegroundColor = own->m_ForegroundColor;
    }
}

} // namespace Qvk
