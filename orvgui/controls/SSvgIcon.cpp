/*
 * Implements an icon widget whose size and drawing come entirely from the SVG image its style
 * holds. Measuring reports the image's own size, and painting stretches the image over the
 * widget's geometry in the style's colour. Without a style or an image, the icon measures (0, 0)
 * and paints nothing.
 */
#include "orvgui/controls/SSvgIcon.h"

#include "orvapp/graphics/SGraphics.h"
#include "orvapp/svg/SSvgImage.h"
#include "orvcore/reflect/SReflect.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SSvgIcon_Style.h"

#include <cassert>

namespace Orv {

ORV_REFLECT_CLASS(SSvgIcon, SBox);
ORV_REFLECT_FIELDS(SSvgIcon) {}

SSvgIcon::ConstructArgs::ConstructArgs() {
    style = SStyleAdaper(new SSvgIcon_Style());
}

SSvgIcon::SSvgIcon() = default;

// Returns the arguments as the constructor leaves them; newConstructArgs is the path that also
// calls construct() on them.
SSvgIcon::ConstructArgs SSvgIcon::MakeConstructArgs() {
    return ConstructArgs();
}

SSvgIcon::~SSvgIcon() = default;

SSvgIcon_Style* SSvgIcon::getStyle() const {
    return dynamic_cast<SSvgIcon_Style*>(getStyleRaw());
}

SSvgIcon_Style* SSvgIcon::getState(const U8String& name) {
    return dynamic_cast<SSvgIcon_Style*>(getStateRaw(name));
}

// In debug builds this rejects a source style of another class, so the copy made by makeOwnStyle
// keeps the SSvgIcon_Style fields that getStyle casts back to.
SStyle* SSvgIcon::newStyle(SStyle* source) {
    assert((source == nullptr || dynamic_cast<const SSvgIcon_Style*>(source) != nullptr) &&
           "the source style is of the widget's style class");
    return makeOwnStyle<SSvgIcon_Style>(source);
}

SAbstractConstructArgs* SSvgIcon::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

void SSvgIcon::onConstruct(SAbstractConstructArgs* args) {
    SBox::onConstruct(args);
}

bool SSvgIcon::isTopNeedMeasure() {
    return true;
}

SVec2 SSvgIcon::onMeasure(SArray<SWidget*>&) {
    const SSvgIcon_Style* style = getStyle();
    const SSvgImage* image = style != nullptr ? style->getSvg() : nullptr;
    return image != nullptr ? SVec2(image->getWidth(), image->getHeight()) : SVec2(0.0f, 0.0f);
}

void SSvgIcon::onPaint(SGraphics* graphics) {
    const SSvgIcon_Style* style = getStyle();
    if (style == nullptr || style->getSvg() == nullptr) {
        return;
    }
    graphics->drawSvgIcon(style->getSvg(), SVec3(0.0f, 0.0f, 0.0f), getGeometry().getSize(),
                          SColorChart::DeRef(style->getColor()));
}

} // namespace Orv
