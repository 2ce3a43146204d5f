/*
 * Walks a dotted field path through reflected objects and returns the address and field of the
 * last segment it reaches. Blanks and tabs are stripped first. Each segment is then looked up on
 * the current object, and on a widget its live style is searched before the widget. The first
 * style met is reported once through the `record` lambda. A class-typed field that is not text
 * becomes the object the next segment is looked up on.
 */
#include "orvgui/xml/AccessWidgetFieldPath.h"

#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/string/U8String.h"
#include "orvgui/style/SStyle.h"
#include "orvgui/widget/SWidget.h"

#include <cstring>
#include <string>

namespace Orv {

namespace {

// A segment longer than this makes the whole path fail, not just that segment.
constexpr size_t MaxSegment = 1023;

bool IsText(const char* typeName) {
    return std::strcmp(typeName, "U8String") == 0 || std::strcmp(typeName, "U16String") == 0;
}

} // namespace

SWidgetFieldPathResult AccessWidgetFieldPath(SDynamicObject* object, const char* path, SStyle** firstStyle,
                                             U8String* styleProperty) {
    if (path == nullptr) {
        return {};
    }
    // Blanks are removed everywhere, even inside a name, so "a . b" and "a.b" resolve to the same
    // fields.
    std::string compact;
    for (const char* c = path; *c != '\0'; ++c) {
        if (*c != ' ' && *c != '\t') {
            compact += *c;
        }
    }
    bool styleRecorded = false;
    // Only the first style met is kept. For "inner.colour", where "inner" comes from the widget
    // and "colour" from a style, the style and the name "colour" are recorded.
    auto record = [&](SStyle* style, SField* field) {
        if (styleRecorded || style == nullptr) {
            return;
        }
        styleRecorded = true;
        if (firstStyle != nullptr) {
            *firstStyle = style;
        }
        if (styleProperty != nullptr) {
            *styleProperty = U8String(field->getName());
        }
    };

    SDynamicObject* current = object;
    SWidgetFieldPathResult result;
    size_t start = 0;
    while (true) {
        const size_t end = compact.find('.', start);
        // With no '.' left, the segment runs to the end of the path. An empty segment, as in
        // "a..b" or after a trailing '.', is looked up as an empty field name.
        const std::string segment = compact.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A pointer field holding null makes `current` null at the end of the previous round, so
        // the path fails here rather than being dereferenced.
        if (current == nullptr || segment.size() > MaxSegment) {
            return {};
        }
        SField* field = nullptr;
        void* address = nullptr;
        if (auto* widget = dynamic_cast<SWidget*>(current)) {
            // Style fields win over widget fields of the same name.
            SStyle* style = widget->getStyleRaw();
            if (style != nullptr && (field = style->getClass()->getField(segment.c_str())) != nullptr) {
                address = field->getAddr(style);
                record(style, field);
            } else if ((field = widget->getClass()->getField(segment.c_str())) != nullptr) {
                address = field->getAddr(widget);
            } else {
                return {};
            }
        } else {
            field = current->getClass()->getField(segment.c_str());
            if (field == nullptr) {
                return {};
            }
            address = field->getAddr(current);
            record(dynamic_cast<SStyle*>(current), field);
        }
        result = {address, field};
        // A field of any non-class type is a leaf. For "width.x" with `width` a number, the walk
        // returns `width` and ignores ".x".
        if (end == std::string::npos || field->type().type_id() != EFieldType::Class || address == nullptr) {
            return result;
        }
        // The reflected members of a text are its storage (byte counts, the block): a path from a
        // document must not reach them, or an attribute could set a length past the block.
        if (IsText(field->type().type_name())) {
            return {};
        }
        // The next segment starts from the object the field holds or points to.
        current =
            field->type().is_ptr() ? *static_cast<SDynamicObject**>(address) : static_cast<SDynamicObject*>(address);
        start = end + 1;
    }
}

} // namespace Orv
