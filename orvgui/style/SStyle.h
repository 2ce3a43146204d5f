#pragma once

#include "orvcore/reflect/SDynamicObject.h"
#include "orvcore/reflect/SReflectBody.h"
#include "orvgui/style/EInvalidFlag.h"
#include "orvgui/style/STransitions.h"

#include <cstddef>
#include <map>
#include <new>
#include <string>

namespace Orv {

class SAbstractConstructArgs;
class SWidget;

// Base of every style class. Besides the properties of the derived classes it holds the transition list,
// the owner widget and a mark per property that says who set it and how: a fluent setter marks it with
// its modified flag, a plain setter pins it (modified and pinned), a style sheet marks it with both flags
// false. State switches, style sheets and transitions never overwrite a pinned value.
//
// Styles are allocated on the shared heap (operator new/delete), so any library may free them.
// GUI thread only.
class SStyle : public SDynamicObject {
    ORV_REFLECT_BODY(SStyle);

public:
    struct ModifiedInfo {
        bool modified = false; // set with the modified flag (fluent setters pass theirs through)
        bool pinned = false;   // set at run time through a plain setter
    };
    // Answer of the mark operations: whether a mark existed and its flags before the call.
    struct ModifiedInfoReply {
        bool found = false;
        bool modified = false;
        bool pinned = false;
    };

    SStyle();
    // Copies every member, the owner and a deep copy of the marks included.
    SStyle(const SStyle& other);
    SStyle& operator=(const SStyle& other);
    ~SStyle() override;

    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* block);
    static void operator delete(void* block, const std::nothrow_t&) noexcept;

    SWidget* getOwner() const { return m_Owner; }
    // The three members that reach the owner (invalidate, isDefaultStyle, stopPropertyEasing) are defined
    // with the widget layer (widget/SStyle_Owner.cpp): the style layer sits below it.
    // Forwards to the owner's invalidate (no immediate update); nothing without an owner.
    void invalidate(EInvalidFlag flags);
    // True when this is its owner's live style.
    bool isDefaultStyle() const;

    // resolve: look the name up as a field name or style name first (the mark then lives under the
    // field's own name); otherwise the name is used exactly as passed.
    ModifiedInfoReply isPropertyModified(const char* name, bool resolve) const;
    ModifiedInfoReply makePropertyModified(const char* name, bool modified, bool pinned, bool resolve);
    void clearModifiedPropertys();
    // Empties the transition list and the marks; the two flags stay.
    void renew();

    // Every value of the state style, except the owner, the marks, the transition list and pinned values.
    void applyStateStyleFull(SStyle* state);
    // Only the values the state style marks, except pinned ones; never the transition list.
    void applyStateStyleModiftyOnly(SStyle* state);
    // Ends the owner's running transitions of that property at once.
    void stopPropertyEasing(const char* name, bool resolve);

    // The own name of the field that the first segment of `path` names on the style's class (field name
    // or style name, parents searched too); null (and an error logged) when there is none.
    static const char* _GetFirstTrueName(const SStyle* style, const char* path);

    const STransitions& getTransitionList() const { return m_Transition; }
    bool isTransitionModified() const { return m_TransitionModified; }
    bool hasPinnedProperty() const { return m_HasPinnedProperty; }
    SAbstractConstructArgs* getOwnerArgs() const { return m_OwnerArgs; }
    const std::map<std::string, ModifiedInfo>& getModifiedPropertys() const { return m_ModifiedPropertys; }

protected:
    friend class SWidget;
    friend class SAbstractConstructArgs;
    friend class SStyleAdaper;

    // A new style of the same class, copied from this one.
    virtual SStyle* clone() const;
    // Copies every member from `other`, which is of the same class.
    virtual void assignment(const SStyle* other);

    STransitions m_Transition;
    bool m_TransitionModified = false;
    SAbstractConstructArgs* m_OwnerArgs = nullptr; // not owned
    SWidget* m_Owner = nullptr;                    // not owned
    // Keyed by the name under which the property was marked; ordered, so marks apply in key order.
    std::map<std::string, ModifiedInfo> m_ModifiedPropertys;
    bool m_HasPinnedProperty = false;
};

} // namespace Orv
