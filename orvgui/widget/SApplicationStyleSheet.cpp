/*
 * Passes the application style sheet through to the running SGuiApplication, giving false or null
 * when no application exists.
 */
#include "orvgui/widget/SApplicationStyleSheet.h"

#include "orvcore/string/U8String.h"
#include "orvgui/widget/SGuiApplication.h"

namespace Orv {

bool SApplicationStyleSheet::Set(const U8String& text) {
    SGuiApplication* application = SGuiApplication::Get();
    return application != nullptr && application->setStyleSheet(text);
}

SStyleSheet* SApplicationStyleSheet::Get() {
    const SGuiApplication* application = SGuiApplication::Get();
    return application != nullptr ? application->getStyleSheetObject() : nullptr;
}

} // namespace Orv
