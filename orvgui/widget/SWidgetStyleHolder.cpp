#include "orvgui/widget/SWidgetStyleHolder.h"

#include "orvcore/reflect/SClass.h"
#include "orvgui/style/SStyle.h"

namespace Orv {

namespace {

bool IsNormal(const U8String& name) {
    return name.equals(U8String("normal"), true);
}

bool IsNonInit(const U8String& name) {
    return name == U8String("non-init");
}

} // namespace

SWidget::StyleHolder::StyleHolder(SWidget* owner) : m_Owner(owner) {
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

bool SWidget::StyleHolder::addState(const U8String& name, SStyle* style) {
    return m_States.emplace(name.data(), style).second;
}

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

    if (fromNormal && m_NormalStyle == nullptr && !m_TransitionsRunning) {
        m_NormalStyle = m_Owner->newStyle(live);
    }

    const bool mayAnimate =
        !instant && !toNonInit && (fromNonInit || state->m_Transition.size() > 0 || live->m_Transition.size() > 0);
    SArray<STransitionProperty> started;
    if (!mayAnimate) {
        m_RunningTransitions.clear();
    } else {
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
            if (live->isPropertyModified(entry.m_property.data(), true).pinned) {
                continue;
            }
            if (!toNormal && !state->isPropertyModified(entry.m_property.data(), true).found) {
                continue;
            }
            started.append(entry);
        }
        // FIXME: start the records of `started` (scratch styles holding the old and new values, the
        // property-handler check and the record start, retarget or reversal) once transitions tick;
        // until then every property takes its new value at once, so no record starts.
        started.clear();
    }

    if (toNormal) {
        live->applyStateStyleFull(m_NormalStyle);
        if (started.empty()) {
            delete m_NormalStyle;
            m_NormalStyle = nullptr;
        }
    } else {
        live->applyStateStyleModiftyOnly(state);
    }

    m_CurrentState = name;
    m_Owner->invalidate(EInvalidFlag::Paint | EInvalidFlag::Layout | EInvalidFlag::Hover, false);
}

void SWidget::StyleHolder::stopPropertyTransitions(const U8String& fieldName) {
    for (auto record = m_RunningTransitions.begin(); record != m_RunningTransitions.end();) {
        record = record->second.m_FieldName == fieldName ? m_RunningTransitions.erase(record) : std::next(record);
    }
}

} // namespace Orv
