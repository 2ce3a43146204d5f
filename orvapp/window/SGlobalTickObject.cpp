/*
 * Keeps the running application's tick list in step with the objects alive: each constructs itself
 * onto the list and destroys itself off it, skipped once no application exists.
 */
#include "orvapp/window/SGlobalTickObject.h"

#include "orvapp/window/SApplication_Impl.h"

#include <cassert>

namespace Orv {

SGlobalTickObject::SGlobalTickObject() {
    SApplication_Impl* const impl = SApplication_Impl::s_instance;
    assert(impl != nullptr && "tick objects need a running application");
    impl->getTickObjects().append(this);
}

SGlobalTickObject::~SGlobalTickObject() {
    SApplication_Impl* const impl = SApplication_Impl::s_instance;
    if (impl == nullptr) {
        return;
    }
    SList<SGlobalTickObject*>& list = impl->getTickObjects();
    // Removes every entry for this object, not only the first, and keeps walking from the node
    // erase returns.
    for (auto* node = list.begin().node(); node != list.tail();) {
        node = node->value == this ? list.erase(node) : node->next;
    }
}

} // namespace Orv
