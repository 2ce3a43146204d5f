#pragma once

#include "orvgui/style/SStyleAdaper.h"
#include "orvgui/widget/SAbstractConstructArgs.h"

#include <cassert>

// How controls build the widgets they are made of.
namespace Orv::ControlParts {

// A widget of class W made through the class factory and constructed with `args`.
template <typename W> W* Make(SAbstractConstructArgs& args) {
    W* widget = dynamic_cast<W*>(W::StaticClass()->newInstance());
    assert(widget != nullptr && "the class makes widgets of its kind");
    widget->construct(&args);
    return widget;
}

// The style of `args`, of class S; a default one first when the arguments carry none of that class.
template <typename S> S& StyleOf(SAbstractConstructArgs& args) {
    if (dynamic_cast<S*>(args.style.get()) == nullptr) {
        args.style = SStyleAdaper(new S());
    }
    return *static_cast<S*>(args.style.get());
}

} // namespace Orv::ControlParts
