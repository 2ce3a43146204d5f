#pragma once

#include "orvcore/string/U8String.h"

namespace Qvk {

// The project's own texts about itself, in one place: the credit line, and the contact address and web
// page that config.ini's "WebService" section sets ("contact", "website") for every window that names them.
namespace ProjectTexts {

inline constexpr const char* CreditLine = "Made by the Quavertonwick team";
// The one-line notice at the foot of the start panel.
inline constexpr const char* LegalNotice =
    "Copyright (C) the Quavertonwick team. The example tunes are in the public domain.";

// config.ini's values; "" when the file or the key is missing.
Orv::U8String ContactAddress();
Orv::U8String ProjectPage();

} // namespace ProjectTexts
} // namespace Qvk
