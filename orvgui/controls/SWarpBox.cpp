/*
 * Implements the wrapping box. onArrange places every child at its desired size row by row and
 * records the summed row height in m_content_height; onMeasure then reports that height along with
 * m_perfect_width. Because measuring reads what the last arrange left, a box that fills
 * horizontally and floats vertically asks through isAfterMeasure to be measured again after
 * arranging. The box paints nothing of its own.
 */
#include "orvgui/controls/SWarpBox.h"

#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SWarpBox_Style.h"

#include <algorithm>
#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SWarpBox, SWidget);
ORV_REFLECT_FIELDS(SWarpBox) {
    ORV_FIELD(m_perfect_width);
}

SWarpBox::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SWarpBox_Style());
}

SWarpBox::SWarpBox() = default;

SWarpBox::ConstructArgs SWarpBox::MakeConstructArgs() {
    return ConstructArgs();
}

SWarpBox::~SWarpBox() = default;

SWarpBox_Style* SWarpBox::getStyle() const {
    return dynamic_cast<SWarpBox_Style*>(getStyleRaw());
}

SWarpBox_Style* SWarpBox::getState(const U8String& name) {
    return dynamic_cast<SWarpBox_Style*>(getStateRaw(name));
}

SStyle* SWarpBox::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SWarpBox_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SWarpBox_Style>(source);
}

SAbstractConstructArgs* SWarpBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SWarpBox::onConstruct(SAbstractConstructArgs* args) {
    SWidget::onConstruct(args);
    if (const auto* own = dynamic_cast<const ConstructArgs*>(args)) {
        m_perfect_width = own->m_perfect_width;
    }
}

SWidget* SWarpBox::getNextWidget(int index) const {
    const SArray<SWidget*>& children = getChildren();
    // A negative index starts at the first child; a child without a style counts as visible.
    for (int i = std::max(index, 0); i < children.size(); ++i) {
        const SWidget_Style* style = children[static_cast<unsigned>(i)]->SWidget::getStyle();
        if (style == nullptr || style->getVisibility() != EVisibility::Collapsed) {
            return children[static_cast<unsigned>(i)];
        }
    }
    return nullptr;
}

void SWarpBox::onPaint(SGraphics*) {}

namespace {

SRectF MarginOf(const SWidget* widget) {
    const SWidget_Style* style = widget->SWidget::getStyle();
    return style != nullptr ? style->getMargin() : SRectF(0.0f);
}

} // namespace

void SWarpBox::onArrange(SArray<SWidget*>& children) {
    // Reset first so an empty box measures a height of 0.
    m_content_height = 0.0f;
    if (children.empty()) {
        return;
    }
    const SWidget_Style* own = SWidget::getStyle();
    const SRectF padding = own != nullptr ? own->getPadding() : SRectF(0.0f);
    const bool fills = own == nullptr || own->getHAlign() == EHAlign::Fill;
    // The row limit is m_perfect_width only when the box does not fill horizontally and a width is
    // set; otherwise it is the box's current width. With Fill alignment and a perfect width of
    // 300, rows wrap at the arranged width instead.
    const float limit = !fills && m_perfect_width != 0.0f ? m_perfect_width : getGeometry().getSize().x;

    SVec2 cursor(0.0f, 0.0f);
    float rowHeight = 0.0f;
    for (int i = 0; i < children.size(); ++i) {
        SWidget* child = children[static_cast<unsigned>(i)];
        const SRectF margin = MarginOf(child);
        const SVec2 desired = child->getDesiredSize();
        child->setSize(desired);
        child->setPosition(SVec2(cursor.x + margin.left + padding.left, cursor.y + margin.top + padding.top));
        const SWidget_Style* style = child->SWidget::getStyle();
        if (style != nullptr && style->getVisibility() == EVisibility::Collapsed) {
            continue; // placed at the cursor, but takes no room
        }
        cursor.x += margin.left + desired.x + margin.right;
        rowHeight = std::max(rowHeight, margin.top + desired.y + margin.bottom);

        // The row ends before the next child that would overflow it; a row's first child always stays.
        float nextWidth = 0.0f;
        if (const SWidget* next = getNextWidget(i + 1)) {
            const SRectF nextMargin = MarginOf(next);
            nextWidth = nextMargin.left + next->getDesiredSize().x + nextMargin.right;
        }
        // Example with limit 100, no padding or margins, and three children 40 wide: after the
        // first, the cursor is at 40 and 40 + 40 fits. After the second, 80 + 40 = 120 overflows,
        // so the third starts a new row at x 0. After the last child there is no next one, so its
        // row ends only if the cursor itself passes the limit.
        if (cursor.x + nextWidth > limit - (padding.left + padding.right)) {
            cursor.y += rowHeight;
            m_content_height += rowHeight;
            cursor.x = 0.0f;
            rowHeight = 0.0f;
        }
    }
    // Adds the row still open; a row just closed left rowHeight at 0, so nothing counts twice.
    m_content_height += rowHeight;
}

SVec2 SWarpBox::onMeasure(SArray<SWidget*>&) {
    return SVec2(m_perfect_width, m_content_height);
}

bool SWarpBox::isAfterMeasure() {
    const SWidget_Style* own = SWidget::getStyle();
    return own != nullptr && own->getHAlign() == EHAlign::Fill && isFloating(ELayoutDir::Vertical);
}

} // namespace Orv
