#pragma once

namespace Orv {

class SStyleSheet;
class U8String;

// The application-wide style sheet, applied to every widget before the sheets of its ancestors and its
// own. The GUI application owns it; these forward to the running application (no sheet without one).
// GUI thread only.
class SApplicationStyleSheet {
public:
    SApplicationStyleSheet() = delete;

    // A non-empty text is parsed into the sheet; an empty text, or one that does not parse (the parser
    // logs why), leaves no sheet. True when a sheet is set.
    static bool Set(const U8String& text);
    // The sheet, or null.
    static SStyleSheet* Get();
};

} // namespace Orv
