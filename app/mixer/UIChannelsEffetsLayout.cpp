/*
 * Arranges the mixer's two areas. Place works out each area's x and width from the layout width
 * and the two desired widths, and onArrange applies them to the first two children at the layout's
 * full height.
 */
#include "app/mixer/UIChannelsEffetsLayout.h"

#include "orvcore/reflect/SReflect.h"

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIChannelsEffetsLayout, Orv::SWidget);
ORV_REFLECT_FIELDS(UIChannelsEffetsLayout) {}

UIChannelsEffetsLayout::UIChannelsEffetsLayout() = default;

UIChannelsEffetsLayout::~UIChannelsEffetsLayout() = default;

UIChannelsEffetsLayout::ConstructArgs UIChannelsEffetsLayout::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIChannelsEffetsLayout::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

UIChannelsEffetsLayout::Placement UIChannelsEffetsLayout::Place(float w, float a, float b) {
    Placement place;
    // Example: w=100, a=70, b=40. Here b<a and 70>60, so the result is channel {0, 60} and effect
    // {60, 40}. With b=60 instead, the channel width would be 40, which is under 50, so both areas
    // get x and width 50.
    if (b < a && a > w - b) {
        // Too narrow, the channel area is the wider: the effect area keeps its width.
        place = {0.0f, w - b, w - b, b};
        if (place.channelWidth < w * 0.5f) {
            place = {0.0f, w * 0.5f, w * 0.5f, w * 0.5f};
        }
    } else if (a > w - b) {
        // Too narrow, the effect area is at least as wide: the channel area keeps its width.
        place = {0.0f, a, a, w - a};
        if (place.effectWidth < w * 0.5f) {
            place = {0.0f, w * 0.5f, w * 0.5f, w * 0.5f};
        }
    } else {
        // The areas fit (a+b ≤ w): the effect area sits flush right, and any spare width is left
        // as a gap between the two areas.
        place = {0.0f, a, w - b, b};
    }
    return place;
}

void UIChannelsEffetsLayout::onArrange(Orv::SArray<Orv::SWidget*>& children) {
    // With fewer than two children nothing is placed. Children after the second are never placed.
    if (children.size() < 2) {
        return;
    }
    const Orv::SVec2 size = getGeometry().getSize();
    Orv::SWidget* channels = children[0];
    Orv::SWidget* effects = children[1];
    const Placement place = Place(size.x, channels->getDesiredSize().x, effects->getDesiredSize().x);
    channels->setSize(Orv::SVec2(place.channelWidth, size.y));
    channels->setPosition(Orv::SVec2(place.channelX, 0.0f));
    effects->setSize(Orv::SVec2(place.effectWidth, size.y));
    effects->setPosition(Orv::SVec2(place.effectX, 0.0f));
}

} // namespace Qvk
