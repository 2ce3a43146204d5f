/*
 * Switches a widget's live style between named state styles and animates the change. A switch ends
 * in applyState. It snapshots the live style on leaving "normal" and picks the properties that
 * will transition. It copies their old values into a from-scratch style, applies the target state
 * to the live style, then hands each property to the transition runtime. The runtime gets the live
 * slot, the old value and the new value parked in a to-scratch style. tick advances the runtime
 * each frame and reports finished properties through onTransitionend. Once no record is left, it
 * frees the scratch styles and, in "normal", reapplies the snapshot. The holder owns the snapshot,
 * both scratch styles and the state styles in its table.
 */
#include "orvgui/widget/SWidgetStyleHolder.h"

#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/style/SStyle.h"
#include "orvgui/stylesheet/SStylePropertyHandler.h"
#include "orvgui/stylesheet/SStylePropertyManager.h"
#include "orvgui/stylesheet/STransitionEvent.h"
#include "orvgui/widget/STransitionRuntime.h"

namespace Orv {

namespace {

// Compared with equals and the flag set, as getStateRaw takes "normal" in any case; "non-init"
// below must match exactly.
bool IsNormal(const U8String& name) {
    return name.equals(U8String("normal"), true);
}

bool IsNonInit(const U8String& name) {
    return name == U8String("non-init");
}

} // namespace

SWidget::StyleHolder::StyleHolder(SWidget* owner) : m_Owner(owner) {
    // Room for eight states, at one state per bucket, before the table grows.
    m_States.max_load_factor(1.0f);
    m_States.rehash(8);
}

SWidget::StyleHolder::~StyleHolder() {
    delete m_NormalStyle;
    delete m_FromScratch;
    delete m_ToScratch;
    for (auto& entry : m_States) {
        delete entry.second;
    }
}

SStyle* SWidget::StyleHolder::findState(const U8String& name) const {
    const auto found = m_States.find(name.data());
    return found != m_States.end() ? found->second : nullptr;
}

// False when the name is already taken; the existing style stays and the one passed is not stored,
// so the holder will not delete it.
bool SWidget::StyleHolder::addState(const U8String& name, SStyle* style) {
    return m_States.emplace(name.data(), style).second;
}

// While locked, switches made through here are dropped; forceSwitchState goes past the lock.
void SWidget::StyleHolder::switchState(const U8String& name, bool instant) {
    if (m_Locked) {
        return;
    }
    forceSwitchState(name, instant);
}

void SWidget::StyleHolder::forceSwitchState(const U8String& name, bool instant) {
    if (name.len() == 0 || name == m_CurrentState) {
        return;
    }
    // "normal" is never a table entry: it resolves to the snapshot, which exists only after
    // "normal" was left and until the transitions back to it have ended.
    SStyle* state = IsNormal(name) ? m_NormalStyle : findState(name);
    if (state == nullptr) {
        // A switch never creates a state; "normal" needs the snapshot taken on leaving it.
        return;
    }
    applyState(name, state, instant);
}

void SWidget::StyleHolder::applyState(const U8String& name, SStyle* state, bool instant) {
    SStyle* live = m_Owner->m_style;
    if (live == nullptr || state == nullptr) {
        return;
    }
    const bool fromNormal = IsNormal(m_CurrentState);
    const bool fromNonInit = IsNonInit(m_CurrentState);
    const bool toNormal = IsNormal(name);
    const bool toNonInit = IsNonInit(name);

    // No snapshot while values are on their way; the running flag lags a frame behind the records (an
    // instant switch clears them at once), so the records themselves are asked.
    if (fromNormal && m_NormalStyle == nullptr && m_RunningTransitions.empty()) {
        // A second leave of "normal" while records still run keeps the first snapshot. Example:
        // normal to hover, then back to normal and at once to pressed: the pressed switch takes no
        // new snapshot.
        m_NormalStyle = m_Owner->newStyle(live);
    }

    // An instant switch, or one into "non-init", clears every running record, and the values jump.
    const bool mayAnimate =
        !instant && !toNonInit && (fromNonInit || state->m_Transition.size() > 0 || live->m_Transition.size() > 0);
    SArray<STransitionProperty> started;
    if (!mayAnimate) {
        m_RunningTransitions.clear();
    } else {
        // The target state's transition list wins when it names any property; otherwise the live
        // style's. Leaving "non-init", the list used is that state's own.
        STransitions& effective = state->m_Transition.size() > 0 ? state->m_Transition : live->m_Transition;
        if (fromNonInit) {
            effective = m_Owner->getStateRaw(U8String("non-init"))->m_Transition;
        }
        // Records of properties the effective list no longer names stop here.
        for (auto record = m_RunningTransitions.begin(); record != m_RunningTransitions.end();) {
            bool listed = false;
            for (const STransitionProperty& entry : effective.m_propertys) {
                listed = listed || record->first == entry.m_property.data();
            }
            record = listed ? std::next(record) : m_RunningTransitions.erase(record);
        }
        for (const STransitionProperty& entry : effective.m_propertys) {
            // A property the live style reports as pinned does not move. Unless the switch goes
            // back to "normal", a property the target state does not set does not move either;
            // "normal" restores every listed property.
            if (live->isPropertyModified(entry.m_property.data(), true).pinned) {
                continue;
            }
            if (!toNormal && !state->isPropertyModified(entry.m_property.data(), true).found) {
                continue;
            }
            started.append(entry);
            if (m_FromScratch == nullptr) {
                m_FromScratch = m_Owner->newStyle(nullptr);
            }
            // Copies the live (still old) value into the from-scratch style before the state is
            // applied below.
            live->getClass()->reset(entry.m_property.data(), m_FromScratch, live);
        }
    }

    if (toNormal) {
        // If nothing transitions, the snapshot is freed now. Otherwise it stays until tick sees
        // the last record end.
        live->applyStateStyleFull(m_NormalStyle);
        if (started.empty()) {
            delete m_NormalStyle;
            m_NormalStyle = nullptr;
        }
    } else {
        // Only the properties the state sets are written; the others keep their live values.
        live->applyStateStyleModiftyOnly(state);
    }

    // Runs after the state was applied, so the live style already holds the new value that
    // startTransition moves aside.
    for (const STransitionProperty& entry : started) {
        startTransition(entry, name);
    }

    m_CurrentState = name;
    m_Owner->invalidate(EInvalidFlag::Paint | EInvalidFlag::Layout | EInvalidFlag::Hover, false);
}

void SWidget::StyleHolder::startTransition(const STransitionProperty& entry, const U8String& toState) {
    SStyle* live = m_Owner->m_style;
    if (m_ToScratch == nullptr) {
        m_ToScratch = m_Owner->newStyle(nullptr);
    }
    SClass* record = live->getClass();
    const char* path = entry.m_property.data();
    // Access problems are collected here; a property that cannot be found is skipped below.
    SException quiet;
    const SAccessResult livePlace = record->access(path, live, &quiet);
    if (livePlace.address == nullptr || livePlace.field == nullptr) {
        return;
    }
    const EFieldType type = livePlace.field->type().apply_depth(static_cast<unsigned char>(livePlace.depth));
    // Array properties never animate. A class-typed value needs a registered handler that supports
    // transitions, else a warning is logged and it jumps to its new value.
    if (type == EFieldType::Array) {
        return;
    }
    SStylePropertyHandler* handler = nullptr;
    if (type == EFieldType::Class) {
        SClass* valueClass = SClassFactory::GetClass(type.type_name());
        handler = valueClass != nullptr ? SStylePropertyManager::Get()->getPropertyHandler(valueClass) : nullptr;
        if (handler == nullptr || !handler->isSupportTransition()) {
            SConsole::Get()->log(U8String::Format("Transition: type: \"%s\" dose not support transition!",
                                                  type.type_name() != nullptr ? type.type_name() : ""),
                                 ELogType::Warning);
            return;
        }
    }
    const SAccessResult fromPlace = record->access(path, m_FromScratch, &quiet);
    const SAccessResult toPlace = record->access(path, m_ToScratch, &quiet);
    // The new value waits in the to-scratch style; the old one shows until the first tick moves it.
    record->reset(path, m_ToScratch, live);
    record->reset(path, live, m_FromScratch);
    // Records carry this name; stopPropertyTransitions finds them by it.
    const char* fieldName = SStyle::_GetFirstTrueName(live, path);
    beginPropertyTransition(m_CurrentState, toState, entry.m_property, U8String(fieldName), handler, livePlace,
                            fromPlace, toPlace, entry.m_duration, entry.m_delay, entry.m_timing_function,
                            entry.m_discrete_threshold);
}

void SWidget::StyleHolder::beginPropertyTransition(const U8String& fromState, const U8String& toState,
                                                   const U8String& property, const U8String& fieldName,
                                                   SStylePropertyHandler* handler, const SAccessResult& live,
                                                   const SAccessResult& from, const SAccessResult& to, float duration,
                                                   float delay, EEasingFunction timing, float threshold) {
    STransitionRuntime::Begin(m_RunningTransitions, fromState, toState, property, fieldName, handler, live, from, to,
                              duration, delay, timing, threshold);
}

void SWidget::StyleHolder::tick(float seconds) {
    STransitionRuntime::Tick(m_RunningTransitions, seconds, [this](const U8String& property, float elapsed) {
        STransitionEvent event;
        event.m_property = property;
        event.m_elapsed_time = elapsed;
        m_Owner->onTransitionend(event);
    });
    const EInvalidFlag redraw = EInvalidFlag::Paint | EInvalidFlag::Layout | EInvalidFlag::Hover;
    // While records remain, the widget asks for paint, layout and hover every frame.
    if (!m_RunningTransitions.empty()) {
        m_TransitionsRunning = true;
        m_Owner->invalidate(redraw, false);
        return;
    }
    // The flag makes the clean-up run once, on the tick after the last record ended. An idle
    // widget returns here without invalidating.
    if (!m_TransitionsRunning) {
        return;
    }
    m_TransitionsRunning = false;
    delete m_FromScratch;
    m_FromScratch = nullptr;
    delete m_ToScratch;
    m_ToScratch = nullptr;
    // Reapplying the snapshot sets the exact normal values once the animations have run. Dropping
    // it lets the next leave of "normal" take a fresh one.
    if (m_NormalStyle != nullptr && IsNormal(m_CurrentState)) {
        m_Owner->m_style->applyStateStyleFull(m_NormalStyle);
        delete m_NormalStyle;
        m_NormalStyle = nullptr;
    }
    m_Owner->invalidate(redraw, false);
}

// Erases the matching records without an onTransitionend; the values stay where the last tick left
// them.
void SWidget::StyleHolder::stopPropertyTransitions(const U8String& fieldName) {
    for (auto record = m_RunningTransitions.begin(); record != m_RunningTransitions.end();) {
        record = record->second.m_FieldName == fieldName ? m_RunningTransitions.erase(record) : std::next(record);
    }
}

} // namespace Orv
