/*
 * Writes a style sheet's matching rules into a widget's styles through reflection. Apply tests
 * every selector of every rule against the widget and collects the matches in sheet order before
 * writing anything. ApplyRule then picks the style to write (the live one, a state style, the
 * normal snapshot, or a subcontrol widget's style) and, for each property, resolves its dotted
 * path on that style's class and stores the value. Class-typed fields are parsed by the property
 * handler registered for their class, and plain fields from the first value's first argument.
 * Properties that makePropertyModified reports as modified or pinned keep their values.
 */
#include "orvgui/widget/SStyleApplicator.h"
#include "orvgui/stylesheet/FieldNumberText.h"

#include "orvcore/error/SException.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SEnumItem.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/style/SStyle.h"
#include "orvgui/stylesheet/SStylePropertyHandler.h"
#include "orvgui/stylesheet/SStylePropertyManager.h"
#include "orvgui/stylesheet/SStyleSheet.h"
#include "orvgui/widget/SWidget.h"
#include "orvgui/widget/SWidgetStyleHolder.h"

#include <cstring>
#include <string>

namespace Orv {

namespace {

using Item = SStyleSheet::Selector::Item;

// Longest property or subcontrol path; longer ones are refused rather than cut, since a cut path may name
// another property.
constexpr size_t kMaxPath = 1023;

// Matches when the widget's class, or any base class up to and including SWidget, has the name;
// the walk stops at SWidget, so classes above it never match.
bool TypeMatches(SWidget* widget, const U8String& name) {
    SClass* const root = SWidget::StaticClass();
    for (SClass* record = widget->getClass(); record != nullptr; record = record->getParent()) {
        if (name.equals(U8String(record->getName()), true)) {
            return true;
        }
        if (record == root) {
            break;
        }
    }
    return false;
}

// Kind 0 matches the class chain; kind 1 matches a style class of the widget or its exact class
// name, not a base's; kind 2 matches the ID name. Any other kind never matches.
bool ItemMatches(const Item& item, SWidget* widget) {
    switch (item.kind) {
    case 0:
        return TypeMatches(widget, item.name);
    case 1:
        for (const U8String& styleClass : widget->getStyleClasses()) {
            if (styleClass.equals(item.name, true)) {
                return true;
            }
        }
        return item.name.equals(U8String(widget->getClass()->getName()), true);
    case 2:
        return widget->getIDName() == item.name;
    default:
        return false;
    }
}

// Items are checked from last to first, climbing from the widget. The last item, and any item
// whose child is 1, must match the widget reached. Any other item takes the nearest matching
// ancestor and tries no farther one, and "*" accepts whatever widget is reached. For items [Panel,
// Button], a Button under a Frame under a Panel matches; with child 1 on Panel, it does not. A
// selector without items matches every widget.
bool SelectorMatches(const SStyleSheet::Selector& selector, SWidget* widget) {
    SWidget* current = widget;
    for (int i = selector.items.size() - 1; i >= 0; --i) {
        const Item& item = selector.items[static_cast<unsigned>(i)];
        if (current == nullptr) {
            return false;
        }
        if (item.name == U8String("*")) {
            current = current->getParent();
            continue;
        }
        const bool last = i == selector.items.size() - 1;
        if (last || item.child == 1) {
            if (!ItemMatches(item, current)) {
                return false;
            }
            current = current->getParent();
            continue;
        }
        while (current != nullptr && !ItemMatches(item, current)) {
            current = current->getParent();
        }
        if (current == nullptr) {
            return false;
        }
        current = current->getParent();
    }
    return true;
}

// The style a rule with `state` writes on `widget`: the live style, a state style (created on demand),
// or, for a rule without a state while the widget is away from "normal", the snapshot it returns to.
SStyle* TargetStyle(SWidget* widget, const U8String& state) {
    if (state.empty() && !widget->getCurrentState().equals(U8String("normal"), true)) {
        if (SStyle* snapshot = widget->getStyleHolder()->getNormalStyle()) {
            return snapshot;
        }
    }
    return widget->getStateRaw(state);
}

// Joins the parts with dots, so ["border", "width"] gives "border.width". An empty array, or a
// path over kMaxPath bytes, gives an empty string, which every caller treats as no path.
std::string JoinPath(const SArray<U8String>& parts) {
    std::string path;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0) {
            path += '.';
        }
        path += parts[static_cast<unsigned>(i)].data();
    }
    if (path.size() > kMaxPath) {
        SConsole::Get()->log(
            U8String::Format("Style sheet property path longer than %d bytes ignored", static_cast<int>(kMaxPath)),
            ELogType::Warning);
        return std::string();
    }
    return path;
}

// Follows the path only when the field reached, at its access depth, is a pointer to a reflected
// class and the object it points to is a widget; otherwise null.
SWidget* SubWidget(SWidget* widget, const std::string& path) {
    const SAccessResult place = widget->getClass()->access(path.c_str(), widget);
    if (place.address == nullptr || place.field == nullptr) {
        return nullptr;
    }
    const EFieldType type = place.field->type().apply_depth(static_cast<unsigned char>(place.depth));
    if (type != EFieldType::Class || !type.is_ptr()) {
        return nullptr;
    }
    auto* object = *static_cast<SDynamicObject**>(place.address);
    return dynamic_cast<SWidget*>(object);
}

// memcpy writes the value's bytes without requiring the address to be aligned for T.
template <typename T> void Store(void* address, T value) {
    std::memcpy(address, &value, sizeof(T));
}

void WriteValue(const SAccessResult& place, const SStyleSheet::Property& property) {
    const EFieldType type = place.field->type().apply_depth(static_cast<unsigned char>(place.depth));
    // Class-typed fields, pointer or not, are handed to the handler registered for the value's
    // class, which receives every value of the property.
    if (type == EFieldType::Class) {
        SClass* valueClass = SClassFactory::GetClass(type.type_name());
        SStylePropertyHandler* handler =
            valueClass != nullptr ? SStylePropertyManager::Get()->getPropertyHandler(valueClass) : nullptr;
        if (handler == nullptr) {
            SConsole::Get()->log(U8String::Format("SStyleApplicator::Apply() Unable to find property handler of "
                                                  "type: %s",
                                                  type.type_name() != nullptr ? type.type_name() : ""),
                                 ELogType::Error);
            return;
        }
        handler->parse(place.address, type.is_ptr(), property.values);
        return;
    }
    // Other fields take only the first argument of the first value of the first group. No value,
    // or a pointer field, leaves the field unchanged; a value without arguments parses an empty
    // text.
    if (property.values.empty() || property.values[0].empty() || type.is_ptr()) {
        return;
    }
    const SStyleSheet::Value& first = property.values[0][0];
    const U8String text = first.args.empty() ? U8String() : first.args[0];
    void* const address = place.address;
    // Number types go through StoreNumberText first; the cases below are tried only when it
    // returns false.
    if (StoreNumberText(type.type_id(), address, text)) {
        return;
    }
    switch (type.type_id()) {
    case EFieldType::Enum: {
        auto* record = dynamic_cast<SEnumClass*>(SClassFactory::GetClass(type.type_name()));
        if (record == nullptr) {
            return;
        }
        if (SEnumItem* item = record->getItemByName(text.data())) {
            // Enumerations stored in more than one byte take the value in their lowest byte.
            *static_cast<signed char*>(address) = item->getValue();
        }
        return;
    }
    case EFieldType::Bool:
        // Only "true" and "yes" give true; any other text, empty included, writes false.
        Store<bool>(address, text.equals(U8String("true"), true) || text.equals(U8String("yes"), true));
        return;
    case EFieldType::Long:
    case EFieldType::ULong:
    case EFieldType::LongLong:
    case EFieldType::ULongLong: {
        // Sized by the field: long is 8 bytes here.
        const int64_t value = text.toInt64();
        // A 4-byte field keeps the low 32 bits, so "4294967297" stores 1.
        if (type.size() == 4) {
            Store<uint32_t>(address, static_cast<uint32_t>(value));
        } else {
            Store<int64_t>(address, value);
        }
        return;
    }
    default:
        return; // character types and arrays are not written from a sheet
    }
}

void ApplyRule(SWidget* widget, const SStyleSheet::Selector& selector, const SStyleSheet::Object& rule) {
    SStyle* target = TargetStyle(widget, selector.state);
    // When the subcontrol path is empty, too long, or does not reach a widget, the rule writes the
    // widget's own style instead.
    if (!selector.subcontrols.empty()) {
        const std::string subPath = JoinPath(selector.subcontrols);
        if (SWidget* sub = subPath.empty() ? nullptr : SubWidget(widget, subPath)) {
            target = TargetStyle(sub, selector.state);
        }
    }
    if (target == nullptr) {
        return;
    }
    for (const SStyleSheet::Property& property : rule.properties) {
        const std::string path = JoinPath(property.names);
        if (path.empty()) {
            continue;
        }
        SException quiet;
        const SAccessResult place = target->getClass()->access(path.c_str(), target, &quiet);
        // A property with no field on the target style's class is skipped.
        if (place.address == nullptr || place.field == nullptr) {
            continue;
        }
        const SStyle::ModifiedInfoReply mark = target->makePropertyModified(path.c_str(), false, false, true);
        if (mark.modified || mark.pinned) {
            continue; // set in code: a sheet never overrides it
        }
        WriteValue(place, property);
    }
}

} // namespace

// A null widget or sheet does nothing. Only this widget, and sub widgets named by subcontrols, are
// written; its children are not visited.
void SStyleApplicator::Apply(SWidget* widget, const SStyleSheet* sheet) {
    if (widget == nullptr || sheet == nullptr) {
        return;
    }
    struct PassSelector {
        const SStyleSheet::Selector* selector;
        const SStyleSheet::Object* rule;
    };
    SArray<PassSelector> matches;
    matches.setGrowth(150);
    for (const SStyleSheet::Object& rule : sheet->getObjects()) {
        for (const SStyleSheet::Selector& selector : rule.selectors) {
            if (SelectorMatches(selector, widget)) {
                matches.append({&selector, &rule});
            }
        }
    }
    // Rules are applied in sheet order, and within a rule in selector order, so for the same
    // property the last matching rule wins; a rule with two matching selectors is applied twice.
    for (const PassSelector& match : matches) {
        ApplyRule(widget, *match.selector, *match.rule);
    }
}

} // namespace Orv
