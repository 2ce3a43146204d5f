#pragma once

#include "orvgui/widget/SBorder.h"
#include "orvgui/xml/SWidgetRef.h"

namespace Orv {
class SClass;
}

namespace Qvk {

class UINewProjectWindow;

// One tile of the new-project window: an instrument class's icon above its display name, 120 x 120, framed
// while it is the window's chosen tile. A press chooses it. Made by the class factory as "UIInstrumentItem".
// GUI thread only.
class UIInstrumentItem : public Orv::SBorder {
    ORV_REFLECT_BODY(UIInstrumentItem);

public:
    class ConstructArgs;

    // The icon shown for a class that names none.
    static const char* const DefaultIcon;

    UIInstrumentItem();
    ~UIInstrumentItem() override;
    static ConstructArgs MakeConstructArgs();
    Orv::SAbstractConstructArgs* newConstructArgs() override;

    // Makes this tile the window's chosen one: a fresh instance of a "custom" class goes to the window's
    // property editor (settings edited on an earlier instance are gone), any other class clears it.
    void select();

    Orv::SClass* getInstrumentClass() const { return m_instrument_class; }
    UINewProjectWindow* getWindow() const { return m_window.get(); }
    // The resource path of the class's icon: "resources/" + its "icon", else the default icon.
    static Orv::U8String IconPath(const Orv::SClass& instrumentClass);

protected:
    void onConstruct(Orv::SAbstractConstructArgs* args) override;
    Orv::SEventReply onMouseDown(const Orv::SPointerEvent& event) override;

private:
    Orv::SClass* m_instrument_class = nullptr; // a class of the class factory
    Orv::SWidgetRef<UINewProjectWindow> m_window;
};

class UIInstrumentItem::ConstructArgs : public Orv::SBorder::ConstructArgs {
public:
    // The tile look: 120 x 120, margin 2, a frame of width 0 in the highlight colour, the button colours.
    void construct() override;

    UINewProjectWindow* window = nullptr; // not owned
    Orv::SClass* instrumentClass = nullptr;
};

} // namespace Qvk
