/*
 * Implements the base style's bookkeeping: per-property marks, heap allocation through SMemory,
 * and the two ways a state style is laid over the live one. makePropertyModified writes the marks
 * and isPropertyModified reads them. In applyStateStyleFull and applyStateStyleModiftyOnly the
 * marks decide which values survive, and both copy single properties by name through CopyProperty.
 * _GetFirstTrueName turns a dotted path into the field's own name whenever a caller asks to
 * resolve. The full applier relies on the derived class's virtual clone and assignment to copy
 * every derived field.
 */
#include "orvgui/style/SStyle.h"

#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/memory/SMemory.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/reflect/SReflect.h"

#include <cstring>

namespace Orv {

ORV_REFLECT_CLASS(SStyle, SDynamicObject);
ORV_REFLECT_FIELDS(SStyle) {
    ORV_FIELD(m_Transition, 0, nullptr, "transition");
}

namespace {

// SClass::reset without the log line of a path that does not resolve (a mark may name a member that is
// not reflected).
void CopyProperty(SClass* record, const char* path, SDynamicObject* target, SDynamicObject* source) {
    // Lookup errors are reported into this local exception instead of the log and are dropped with
    // it. A path that does not resolve leaves target untouched.
    SException quiet;
    if (record->access(path, target, &quiet).address == nullptr) {
        return;
    }
    record->reset(path, target, source);
}

} // namespace

SStyle::SStyle() = default;

SStyle::SStyle(const SStyle& other) = default;

SStyle& SStyle::operator=(const SStyle& other) = default;

SStyle::~SStyle() = default;

void* SStyle::operator new(std::size_t size) {
    return SMemory::Malloc(size);
}

void* SStyle::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        // Any exception from SMemory::Malloc becomes a null return, as a nothrow new-expression
        // expects.
        return SMemory::Malloc(size);
    } catch (...) {
        return nullptr;
    }
}

void SStyle::operator delete(void* block) {
    SMemory::Free(block);
}

void SStyle::operator delete(void* block, const std::nothrow_t&) noexcept {
    SMemory::Free(block);
}

const char* SStyle::_GetFirstTrueName(const SStyle* style, const char* path) {
    // Only the first segment counts. Paths that do not fit the buffer are refused: a cut path could name
    // another property.
    char segment[1024];
    const char* source = path != nullptr ? path : "";
    const size_t length = std::strlen(source);
    // A 1023-byte path plus its terminator fills the 1024-byte buffer exactly and is accepted; a
    // 1024-byte path is refused.
    if (length >= sizeof(segment)) {
        SConsole::Get()->log(
            U8String::Format("Style _GetFirstTrueName: path of %d bytes is too long", static_cast<int>(length)),
            ELogType::Error);
        return nullptr;
    }
    std::memcpy(segment, source, length + 1);
    // Only the part before the first dot is kept: "m_LineHeight.x" is looked up as "m_LineHeight".
    if (char* dot = std::strchr(segment, '.')) {
        *dot = '\0';
    }
    SField* field = style != nullptr ? style->getClass()->getField(segment) : nullptr;
    if (field == nullptr) {
        SConsole::Get()->log(U8String::Format("Style _GetFirstTrueName %s", segment), ELogType::Error);
        return nullptr;
    }
    // The field's own name is returned, not the local buffer, so the pointer stays valid after
    // return.
    return field->getName();
}

SStyle::ModifiedInfoReply SStyle::isPropertyModified(const char* name, bool resolve) const {
    const char* key = name;
    if (resolve) {
        key = _GetFirstTrueName(this, name);
        if (key == nullptr) {
            return {};
        }
        // The transition list has no map entry; its mark is the separate flag, reported with found
        // false.
        if (std::strcmp(key, "m_Transition") == 0) {
            return {false, m_TransitionModified, false};
        }
    }
    const auto found = m_ModifiedPropertys.find(key != nullptr ? key : "");
    if (found == m_ModifiedPropertys.end()) {
        return {};
    }
    return {true, found->second.modified, found->second.pinned};
}

SStyle::ModifiedInfoReply SStyle::makePropertyModified(const char* name, bool modified, bool pinned, bool resolve) {
    if (pinned) {
        // This is set before resolving, so the style counts as having a pinned property even when
        // the name then fails to resolve.
        m_HasPinnedProperty = true;
    }
    const char* key = name;
    if (resolve) {
        key = _GetFirstTrueName(this, name);
        if (key == nullptr) {
            return {};
        }
        if (std::strcmp(key, "m_Transition") == 0) {
            const bool was = m_TransitionModified;
            // This call can only raise the transition flag, never clear it.
            if (modified) {
                m_TransitionModified = true;
            }
            return {false, was, false};
        }
    }
    // A null key is stored as the empty string.
    const auto [entry, inserted] = m_ModifiedPropertys.try_emplace(key != nullptr ? key : "", ModifiedInfo{});
    if (inserted) {
        entry->second = {modified, pinned};
        // A new mark answers found false with both flags false, whatever flags were just stored.
        return {};
    }
    const ModifiedInfoReply reply{true, entry->second.modified, entry->second.pinned};
    // Flags only accumulate. A fluent mark {false, false} followed by a plain setter becomes
    // {true, true}, and that call answers {true, false, false}; a later fluent call with false
    // cannot unpin it.
    entry->second.modified = entry->second.modified || modified;
    entry->second.pinned = entry->second.pinned || pinned;
    return reply;
}

void SStyle::clearModifiedPropertys() {
    m_ModifiedPropertys.clear();
}

void SStyle::renew() {
    m_Transition.clear();
    m_ModifiedPropertys.clear();
}

void SStyle::applyStateStyleFull(SStyle* state) {
    if (state == nullptr || state == this) {
        return;
    }
    // The clone must be taken before assignment overwrites the pinned values. It is skipped when
    // nothing was ever pinned.
    SStyle* kept = m_HasPinnedProperty ? clone() : nullptr;
    SWidget* const owner = m_Owner;
    const STransitions transitions = m_Transition;
    const bool transitionModified = m_TransitionModified;
    const std::map<std::string, ModifiedInfo> marks = m_ModifiedPropertys;
    const bool hasPinned = m_HasPinnedProperty;

    // assignment copies every member, owner, marks and transitions included, which is why they
    // were saved above and are put back next.
    assignment(state);

    m_Owner = owner;
    m_Transition = transitions;
    m_TransitionModified = transitionModified;
    m_ModifiedPropertys = marks;
    m_HasPinnedProperty = hasPinned;

    if (kept != nullptr) {
        // Pinned values are copied back one by one from the clone in mark-key order. CopyProperty
        // quietly skips names that do not resolve.
        for (const auto& [property, mark] : m_ModifiedPropertys) {
            if (mark.pinned) {
                CopyProperty(getClass(), property.c_str(), this, kept);
            }
        }
        delete kept;
    }
}

void SStyle::applyStateStyleModiftyOnly(SStyle* state) {
    if (state == nullptr || state == this) {
        return;
    }
    // Only properties the state marked are copied, whatever their flags; this style's marks and
    // transition list stay unchanged.
    for (const auto& [property, mark] : state->m_ModifiedPropertys) {
        // The has-pinned flag lets a style with no pins skip the map lookup for each property.
        if (m_HasPinnedProperty) {
            const auto own = m_ModifiedPropertys.find(property);
            if (own != m_ModifiedPropertys.end() && own->second.pinned) {
                continue;
            }
        }
        CopyProperty(getClass(), property.c_str(), this, state);
    }
}

SStyle* SStyle::clone() const {
    return new SStyle(*this);
}

// A plain copy for the base class; the derived classes shown replace it with their own checked
// downcast.
void SStyle::assignment(const SStyle* other) {
    if (other != nullptr && other != this) {
        *this = *other;
    }
}

} // namespace Orv
