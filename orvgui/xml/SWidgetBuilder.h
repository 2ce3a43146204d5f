#pragma once

namespace tinyxml2 {
class XMLElement;
}

namespace Orv {

class SDynamicObject;
class SException;
class SReadStream;
class SWidget;
class U8String;

// Builds widget trees from XML. Element names are widget class names; attributes are field paths into
// the widget or its style ("&" before a value also marks the style property modified); "slot", "class"
// and "id" are reserved. "State" elements (first attribute "name") set a state style, elements whose
// name ends in "Style" set a style and, with text, the widget's own style sheet. Widgets that take
// virtual elements get their child elements as reflected records appended to one of their arrays.
//
// Failures that stop a build go into `exception` when one is given (with a non-zero code), else they are
// logged; the build then returns null. Elements that cannot be built are skipped with a warning.
// User-interface thread only; nothing is kept between calls.
class SWidgetBuilder {
public:
    // Builds from the file at `path` (UTF-8); a file that cannot be read reads as an empty text.
    static SWidget* Create(const U8String& path, SException* exception);
    // Builds from the rest of the stream.
    static SWidget* Create(SReadStream* stream, SException* exception);
    // The root widget, not yet in any window (the caller adds it), or null.
    static SWidget* Parse(const U8String& text, SException* exception);

private:
    struct Build;

    static bool TraverseNodes(Build& build, tinyxml2::XMLElement* root, SException* exception);
    static bool TraverseSpecialNodes(SWidget* widget, tinyxml2::XMLElement* element, const char* fieldName);
    static void SetValue(SDynamicObject* object, const char* path, const char* value);
    static void ConstructWidgets(Build& build, tinyxml2::XMLElement* element);
};

} // namespace Orv
