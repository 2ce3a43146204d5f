/*
 * A stack box whose arguments, from both MakeConstructArgs and newConstructArgs, carry the
 * vertical direction.
 */
#include "orvgui/controls/SVerticalBox.h"

#include "orvcore/reflect/SReflect.h"

namespace Orv {

ORV_REFLECT_CLASS(SVerticalBox, SStackBox);
ORV_REFLECT_FIELDS(SVerticalBox) {}

SVerticalBox::SVerticalBox() : SStackBox(ELayoutDir::Vertical) {}

SStackBox::ConstructArgs SVerticalBox::MakeConstructArgs() {
    ConstructArgs args;
    // Needed because the arguments default to horizontal, and the stack box takes its direction
    // from them when constructed, overriding the constructor's vertical.
    args.m_direction = ELayoutDir::Vertical;
    return args;
}

SVerticalBox::~SVerticalBox() = default;

SAbstractConstructArgs* SVerticalBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->m_direction = ELayoutDir::Vertical;
    args->construct();
    return args;
}

} // namespace Orv
