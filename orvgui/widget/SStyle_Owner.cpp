#include "orvgui/style/SStyle.h"

#include "orvgui/widget/SWidget.h"
#include "orvgui/widget/SWidgetStyleHolder.h"

// The members of SStyle that reach into the widget owning the style. They are compiled with the widget
// layer, which knows the widget; the style layer below it only declares them.

namespace Orv {

void SStyle::invalidate(EInvalidFlag flags) {
    if (m_Owner != nullptr) {
        m_Owner->invalidate(flags, false);
    }
}

bool SStyle::isDefaultStyle() const {
    return m_Owner != nullptr && m_Owner->getStyleRaw() == this;
}

void SStyle::stopPropertyEasing(const char* name, bool resolve) {
    const char* key = name;
    if (resolve) {
        key = _GetFirstTrueName(this, name);
        if (key == nullptr) {
            return;
        }
    }
    if (m_Owner != nullptr) {
        m_Owner->getStyleHolder()->stopPropertyTransitions(U8String(key));
    }
}

} // namespace Orv
