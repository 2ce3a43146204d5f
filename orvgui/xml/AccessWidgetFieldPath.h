#pragma once

namespace Orv {

class SDynamicObject;
class SField;
class SStyle;
class U8String;

// Where a widget field path leads.
struct SWidgetFieldPathResult {
    void* address = nullptr; // the value of the last field reached; null when the path does not resolve
    SField* field = nullptr;
};

// Resolves a field path ("a.b.c"; blanks and tabs ignored; each segment a field name or alias of at most
// 1023 characters) from `object`. On a widget a segment names a field of its live style first, else one
// of the widget; a pointer field is followed to its object. A field that is not of a class type ends the
// walk (further segments are ignored); a path that goes on inside a text (its storage) resolves nothing.
// `firstStyle` and `styleProperty` (both may be null) receive the first style met on the way and the own
// name of the field taken from it; they are left alone when no style is met.
SWidgetFieldPathResult AccessWidgetFieldPath(SDynamicObject* object, const char* path, SStyle** firstStyle,
                                             U8String* styleProperty);

} // namespace Orv
