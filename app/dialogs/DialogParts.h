#pragma once

// Controls the program's dialogs build the same way, and the way they open and tell the user.

#include "app/services/MessageQueue.h"
#include "app/services/WindowPlacement.h"
#include "orvcore/math/SVec2.h"
#include "orvcore/string/U8String.h"
#include "orvgui/xml/SWidgetRef.h"

#include <cstdint>
#include <initializer_list>

namespace Orv {
class SCheckBox;
class SHorizontalBox;
class SLabel;
} // namespace Orv

namespace Qvk::DialogParts {

// A check box with its text.
Orv::SCheckBox* MakeCheckBox(const char* text, bool checked);
// The same with a margin of 2 on every side, for a column of options.
Orv::SCheckBox* MakeSpacedCheckBox(const char* text, bool checked);
// An option row, padding 2 on every side: the label `text` (none when null), then the controls.
Orv::SHorizontalBox* MakeRow(const char* text, std::initializer_list<Orv::SWidget*> controls);
Orv::SHorizontalBox* MakeRow(const char* text, Orv::SWidget* control);

// Queues a message through the application (see Application::showMessage); without an application the
// title and text go to the log as a warning.
void ShowMessage(const Orv::U8String& title, const Orv::U8String& text, int32_t icon, int32_t buttons,
                 const MessageDelegate& result, Orv::SAbstractWindow* parent);

// A new, unconstructed window of the program class `className`, made by the class factory (the program's
// classes registered first); null when there is no such class.
Orv::SAbstractWindow* NewWindowOfClass(const char* className);
// Makes `window` the only window that takes input and shows it.
void ShowModal(Orv::SAbstractWindow* window);

// Opens a dialog of class W (made by its class name `className`) that takes the input alone: closes the one
// `open` still holds, places `args` over the caller's window with `size` (see PlaceDialog), constructs and
// shows the new window and keeps it in `open`. Null (and nothing opened) when the class is missing.
template <typename W>
W* OpenModalDialog(Orv::SWidgetRef<W>& open, const char* className, typename W::ConstructArgs& args,
                   Orv::SWidget* caller, const Orv::SVec2& size) {
    if (W* previous = open.get(); previous != nullptr && !previous->isDestroyed()) {
        previous->destroyAll(false);
    }
    auto* window = dynamic_cast<W*>(NewWindowOfClass(className));
    if (window == nullptr) {
        return nullptr;
    }
    PlaceDialog(args, caller != nullptr ? caller->getRootWindow() : nullptr, size);
    window->construct(&args);
    open = window;
    ShowModal(window);
    return window;
}

} // namespace Qvk::DialogParts
