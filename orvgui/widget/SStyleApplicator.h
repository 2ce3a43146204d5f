#pragma once

namespace Orv {

class SStyleSheet;
class SWidget;

// Brings a parsed style sheet to one widget: every rule whose selector matches the widget writes its
// properties, in text order, into the style the selector names (the live style, a state style, the
// "normal" snapshot, or the style of a sub-widget reached by the subcontrol path). A later write replaces
// an earlier one; a property set in code (modified or pinned) is never overwritten.
// Writes only style objects: invalidating and onStyleUpdate are the caller's. GUI thread only.
class SStyleApplicator {
public:
    SStyleApplicator() = delete;

    static void Apply(SWidget* widget, const SStyleSheet* sheet);
};

} // namespace Orv
