#pragma once

#include "orvgui/widget/SWidgetRefBase.h"

namespace Orv {

// A weak widget reference typed as the widget class W.
template <typename W> class SWidgetRef : public SWidgetRefBase {
public:
    SWidgetRef() = default;
    SWidgetRef(W* widget) : SWidgetRefBase(widget) {}

    SWidgetRef& operator=(W* widget) {
        SWidgetRefBase::operator=(widget);
        return *this;
    }

    W* get() const { return static_cast<W*>(SWidgetRefBase::get()); }
    W* operator->() const { return get(); }
    W& operator*() const { return *get(); }
};

} // namespace Orv
