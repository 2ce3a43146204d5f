#pragma once

#include "orvcore/container/SArray.h"
#include "orvcore/reflect/SObject.h"
#include "orvcore/string/U8String.h"
#include "orvgui/style/SStyleAdaper.h"
#include "orvgui/widget/SConstructProxyWidget.h"

namespace Orv {

// Base of every widget's construction arguments: the main style (the "normal" state), the styles of
// named states and the child widgets that already exist. Copies clone the styles and share the children;
// the arguments never own or delete the child widgets.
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
};

} // namespace Orv
