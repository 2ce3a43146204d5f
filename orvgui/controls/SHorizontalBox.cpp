/*
 * A stack box whose default constructor and both argument factories all fix the direction to
 * horizontal.
 */
#include "orvgui/controls/SHorizontalBox.h"

#include "orvcore/reflect/SReflect.h"

namespace Orv {

ORV_REFLECT_CLASS(SHorizontalBox, SStackBox);
ORV_REFLECT_FIELDS(SHorizontalBox) {}

SHorizontalBox::SHorizontalBox() : SStackBox(ELayoutDir::Horizontal) {}

SStackBox::ConstructArgs SHorizontalBox::MakeConstructArgs() {
    ConstructArgs args;
    args.m_direction = ELayoutDir::Horizontal;
    return args;
}

SHorizontalBox::~SHorizontalBox() = default;

// The direction is set before construct(), so construction already sees a horizontal layout.
SAbstractConstructArgs* SHorizontalBox::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->m_direction = ELayoutDir::Horizontal;
    args->construct();
    return args;
}

} // namespace Orv
