#pragma once

#include "orvcore/reflect/SAccessResult.h"
#include "orvcore/string/U8String.h"
#include "orvgui/style/EEasingFunction.h"
#include "orvgui/widget/SWidget.h"

#include <map>
#include <string>
#include <unordered_map>

namespace Orv {

class SStyle;
class SStylePropertyHandler;
class STransitionProperty;

// A widget's named states and the switch between them. "normal" is the live style itself, restored from
// a snapshot taken when the widget leaves it; other states are styles whose marked properties are copied
// into the live style on a switch. Pinned properties of the live style survive every switch.
class SWidget::StyleHolder {
public:
    // One animated property (filled and advanced by the transitions).
    struct PropertyTransition {
        U8String m_FromState;
        U8String m_ToState;
        U8String m_Property;
        U8String m_FieldName; // the field's own name in the live style
        EEasingFunction m_TimingFunction = EEasingFunction::EaseOutCubic;
        SStylePropertyHandler* m_Handler = nullptr;
        SAccessResult m_FromPlace;
        SAccessResult m_ToPlace;
        SAccessResult m_CurrentPlace;
        float m_DiscreteThreshold = 1.0f;
        float m_DelayLeft = 0.0f;
        float m_Duration = 0.0f;
        float m_TimeScale = 1.0f;
        float m_Span = 0.0f;
        bool m_Reversing = false;
        float m_Progress = 0.0f;
        float m_RunTime = 0.0f;
        float m_ScaledTime = 0.0f;
    };

    explicit StyleHolder(SWidget* owner);
    StyleHolder(const StyleHolder&) = delete;
    StyleHolder& operator=(const StyleHolder&) = delete;
    // Deletes the snapshot, the scratch styles and every state style.
    ~StyleHolder();

    // The pointer-driven switch ("hover", "normal", "press"); ignored while locked.
    void switchState(const U8String& name, bool instant);
    // The same switch without the lock test (setState, construction).
    void forceSwitchState(const U8String& name, bool instant);
    // Brings the state's values into the live style, animating the listed properties.
    void applyState(const U8String& name, SStyle* state, bool instant);
    // Erases every running record of that field; no end event, the value stays where it is.
    void stopPropertyTransitions(const U8String& fieldName);
    // Moves the running transitions one frame (seconds) and ends those whose curve is through; called
    // before the widget's onTick.
    void tick(float seconds);
    // Starts or retargets the record of one property (STransitionRuntime::Begin); the three places lie in
    // the live style and the two scratch styles. duration, delay: seconds.
    void beginPropertyTransition(const U8String& fromState, const U8String& toState, const U8String& property,
                                 const U8String& fieldName, SStylePropertyHandler* handler, const SAccessResult& live,
                                 const SAccessResult& from, const SAccessResult& to, float duration, float delay,
                                 EEasingFunction timing, float threshold);

    bool isLocked() const { return m_Locked; }
    void setLocked(bool locked) { m_Locked = locked; }
    const U8String& getCurrentState() const { return m_CurrentState; }
    bool isTransitionsRunning() const { return m_TransitionsRunning; }
    SStyle* getNormalStyle() const { return m_NormalStyle; }
    // The state style of that name (not "normal"), or null.
    SStyle* findState(const U8String& name) const;
    // Adds a state style (owned) unless the name is taken; false (style not adopted) when it is.
    bool addState(const U8String& name, SStyle* style);
    const std::map<std::string, PropertyTransition>& getRunningTransitions() const { return m_RunningTransitions; }

private:
    // Step of applyState for one listed property: the old and new values go to the scratch styles and
    // the property's record starts (or is retargeted).
    void startTransition(const STransitionProperty& entry, const U8String& toState);

    bool m_Locked = false;
    U8String m_CurrentState{"normal"};
    std::unordered_map<std::string, SStyle*> m_States; // owned styles
    SStyle* m_NormalStyle = nullptr;                   // owned
    SWidget* m_Owner = nullptr;
    SStyle* m_FromScratch = nullptr; // owned
    SStyle* m_ToScratch = nullptr;   // owned
    bool m_TransitionsRunning = false;
    std::map<std::string, PropertyTransition> m_RunningTransitions;
};

} // namespace Orv
