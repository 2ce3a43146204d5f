/*
 * Puts construction arguments on the shared allocator and gives out state styles by name, making a
 * state on first request from a clone of the main style.
 */
#include "orvgui/widget/SAbstractConstructArgs.h"

#include "orvcore/memory/SMemory.h"

namespace Orv {

void* SAbstractConstructArgs::operator new(std::size_t size) {
    return SMemory::Malloc(size);
}

void SAbstractConstructArgs::operator delete(void* block) {
    SMemory::Free(block);
}

SStyle* SAbstractConstructArgs::getState(const U8String& name) {
    SStyle* result = nullptr;
    // "normal" always means the main style and never adds an entry to states.
    if (name == U8String("normal")) {
        result = style.get();
    } else {
        for (State& state : states) {
            if (state.name == name) {
                result = state.style; // the last matching entry wins
            }
        }
        if (result == nullptr) {
            if (!style) {
                return nullptr;
            }
            SStyle* copy = style->clone();
            copy->renew();
            // The entry goes in empty and gets the clone only afterwards, so appending the
            // temporary neither clones nor deletes the new style.
            states.append(State(name, nullptr));
            states[static_cast<unsigned>(states.size() - 1)].style = copy;
            result = copy;
        }
    }
    if (result != nullptr) {
        // Every style handed out points back to these arguments, including the main style.
        result->m_OwnerArgs = this;
    }
    return result;
}

} // namespace Orv
