#pragma once

#include <cstdint>

namespace Orv {

class SAbstractConstructArgs;
class SWidget;

// One child in construction arguments. The slot and the child's own arguments are filled only by the
// XML builder; everyone else reads the widget alone. Never owns the widget.
struct SConstructProxyWidget {
    SWidget* widget = nullptr;
    uint16_t slot = 0;
    SAbstractConstructArgs* args = nullptr;
};

} // namespace Orv
