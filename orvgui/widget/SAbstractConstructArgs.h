#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/SObject.h"
#include "orvcore/reflect/SStackOnlyObject.h"
#include "orvcore/string/U8String.h"
#include "orvgui/style/SStyleAdaper.h"
#include "orvgui/widget/SConstructProxyWidget.h"

#include <cstddef>

namespace Orv {

// Base of every widget's construction arguments: the main style (the "normal" state), the styles of
// named states and the child widgets that already exist. Copies clone the styles and share the children;
// the arguments never own or delete the child widgets.
//
// A widget tree is written children first: make a child's arguments, create the child and construct it;
// then make the parent's arguments, set its styles (state styles through getState), append the children
// in order (args[child], or args.PushChild(0)[a].PushChild(0)[b]) and construct the parent with them.
// Arguments live on the stack of the code that builds the widget, or on the shared heap when a class
// makes them (newConstructArgs); the widget keeps copies of the styles and nothing else.
class SAbstractConstructArgs : public SObject {
public:
    // A named state's style (owned).
    struct State {
        U8String name;
        SStyle* style = nullptr;

        State() = default;
        State(const U8String& name_, SStyle* style_) : name(name_), style(style_) {}
        State(const State& other) : name(other.name), style(other.style != nullptr ? other.style->clone() : nullptr) {}
        State& operator=(const State& other) {
            if (this != &other) {
                SStyle* copy = other.style != nullptr ? other.style->clone() : nullptr;
                delete style;
                name = other.name;
                style = copy;
            }
            return *this;
        }
        // Moves keep the style object, so a style handed out by getState stays valid while the list grows.
        State(State&& other) noexcept : name(other.name), style(other.style) { other.style = nullptr; }
        State& operator=(State&& other) noexcept {
            if (this != &other) {
                delete style;
                name = other.name;
                style = other.style;
                other.style = nullptr;
            }
            return *this;
        }
        ~State() { delete style; }
    };

    SAbstractConstructArgs() = default;
    SAbstractConstructArgs(const SAbstractConstructArgs&) = default;
    SAbstractConstructArgs& operator=(const SAbstractConstructArgs&) = default;
    ~SAbstractConstructArgs() override = default;

    // On the shared heap, so that any library may free arguments another made.
    static void* operator new(std::size_t size);
    static void operator delete(void* block);

    // The construct hook: each class's step after its base class's. Nothing here.
    virtual void construct() {}

    // The style to configure for a state: the main style for "normal", else the last entry of that name,
    // else a new entry holding a clone of the main style with no marks and no transitions. The arguments
    // keep ownership. Null when there is no main style to start from.
    SStyle* getState(const U8String& name);

    SStyleAdaper style;
    SArray<SConstructProxyWidget> children;
    SArray<State> states;
};

template <typename Builder> class __WM_Slot;

// The arguments with the ways of appending children.
class SConstructArgs_ChildrenBuilder : public SAbstractConstructArgs {
public:
    // Appends `child` and returns the arguments, ready for construct.
    SAbstractConstructArgs& operator[](SWidget* child) {
        SConstructProxyWidget entry;
        entry.widget = child;
        children.append(entry);
        return *this;
    }
    // A slot whose operator[] appends one child and returns these arguments, so that slots chain:
    // args.PushChild(0)[a].PushChild(0)[b]. The number is not used.
    __WM_Slot<SConstructArgs_ChildrenBuilder> PushChild(short slot);
};

// The short-lived slot of PushChild; it never outlives the statement that made it.
template <typename Builder> class __WM_Slot : public SStackOnlyObject {
public:
    __WM_Slot(SArray<SConstructProxyWidget>* children, Builder* owner) : m_children(children), m_owner(owner) {}

    Builder& operator[](SWidget* child) {
        SConstructProxyWidget entry;
        entry.widget = child;
        m_children->append(entry);
        return *m_owner;
    }

private:
    // The virtual destructor names a deallocation function; slots are never made with new.
    static void operator delete(void*) {}

    SArray<SConstructProxyWidget>* m_children;
    Builder* m_owner;
};

inline __WM_Slot<SConstructArgs_ChildrenBuilder> SConstructArgs_ChildrenBuilder::PushChild(short) {
    return __WM_Slot<SConstructArgs_ChildrenBuilder>(&children, this);
}

} // namespace Orv
