/*
 * Builds a widget tree from widget XML. Create reads a file or stream into text, and Parse parses
 * it, repairs its UTF-8 and hands the root element to TraverseNodes. TraverseNodes walks the
 * elements depth first with an explicit stack: it creates one widget per widget element, applies
 * attributes through SetValue, and fills the parent's construct arguments with the child's proxy.
 * ConstructWidgets then runs top down, giving each widget its children and freeing the arguments.
 * Parse destroys every widget that step did not reach. Style, State and virtual-element nodes
 * change styles or reflected arrays instead of making widgets.
 */
#include "orvgui/xml/SWidgetBuilder.h"
#include "orvgui/stylesheet/FieldNumberText.h"

#include "orvapp/application/SApplication.h"
#include "orvapp/resource/SResourceManager.h"
#include "orvapp/resource/SResourceObject.h"
#include "orvcore/container/SAbstractArray.h"
#include "orvcore/error/SException.h"
#include "orvcore/io/SFileReadStream.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SDynamicValueObject.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SEnumItem.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/reflect/SValueClass.h"
#include "orvcore/string/SUtf8.h"
#include "orvcore/string/U8String.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SStyle.h"
#include "orvgui/widget/SAbstractConstructArgs.h"
#include "orvgui/widget/SWidget.h"
#include "orvgui/widget/SWidgetStyleHolder.h"
#include "orvgui/xml/AccessWidgetFieldPath.h"

#include <tinyxml2.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

namespace Orv {

namespace {

// Widget XML comes from outside: every text and attribute value is made well-formed UTF-8 before anything
// reads it. The parser passes bytes through unchecked and writes character references (a surrogate's
// among them) as bytes, so the values are checked after parsing.
void MakeValidUtf8(tinyxml2::XMLNode* node) {
    // Recurses through elements only, so the walk first sees the document's top-level nodes and
    // then every element's children and attributes.
    for (tinyxml2::XMLNode* child = node->FirstChild(); child != nullptr; child = child->NextSibling()) {
        if (tinyxml2::XMLText* text = child->ToText()) {
            const char* value = text->Value();
            if (!SUtf8::IsValid(value, std::strlen(value))) {
                text->SetValue(SUtf8::MakeValid(value, std::strlen(value)).c_str());
            }
        } else if (tinyxml2::XMLElement* element = child->ToElement()) {
            for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
                const char* value = a->Value();
                if (!SUtf8::IsValid(value, std::strlen(value))) {
                    element->SetAttribute(a->Name(), SUtf8::MakeValid(value, std::strlen(value)).c_str());
                }
            }
            MakeValidUtf8(element);
        }
    }
}

// A stopping failure goes to the caller's record when there is one, else to the log. The record gets a
// non-zero code: code 0 reads as success.
void Report(SException* exception, const U8String& message) {
    // Every failure that stops the build is reported with code 1.
    if (exception != nullptr) {
        *exception = SException(1, message.data());
    } else {
        SConsole::Get()->log(message, ELogType::Error, ELogColor::Default);
    }
}

void Log(const U8String& message, ELogType type) {
    SConsole::Get()->log(message, type, ELogColor::Default);
}

tinyxml2::XMLElement* ParentElement(tinyxml2::XMLElement* element) {
    // The root's parent is the document, which is not an element, so this returns null for the
    // root.
    return element->Parent() != nullptr ? element->Parent()->ToElement() : nullptr;
}

// Pushes the child elements last to first, so the first child is handled next.
void PushChildren(std::vector<tinyxml2::XMLElement*>& stack, tinyxml2::XMLElement* element) {
    for (tinyxml2::XMLElement* child = element->LastChildElement(); child != nullptr;
         child = child->PreviousSiblingElement()) {
        stack.push_back(child);
    }
}

SEnumClass* EnumOf(const EFieldType& type) {
    // The class factory is asked for the type's name. A name that is not registered, or a class
    // that is not an enum, gives null.
    SClass* record = nullptr;
    SClassFactory::IsClassExist(type.type_name(), &record);
    return dynamic_cast<SEnumClass*>(record);
}

bool HasItem(const SEnumClass* enumClass, const char* name) {
    // Compares names exactly, byte by byte, in item order.
    for (const SEnumItem* item : enumClass->getItems()) {
        if (std::strcmp(item->getName(), name) == 0) {
            return true;
        }
    }
    return false;
}

template <typename T> void Store(void* address, T value) {
    // Copies the bytes of `value` so that the address needs no alignment for T.
    std::memcpy(address, &value, sizeof(T));
}

} // namespace

// The state of one build: the record of every widget element.
struct SWidgetBuilder::Build {
    struct Record {
        SConstructProxyWidget proxy;
        bool constructed = false;
    };
    // Node-based: a record stays where it is while others are added.
    std::unordered_map<const tinyxml2::XMLElement*, Record> records;

    Record* find(const tinyxml2::XMLElement* element) {
        const auto found = element != nullptr ? records.find(element) : records.end();
        return found != records.end() ? &found->second : nullptr;
    }
};

SWidget* SWidgetBuilder::Create(const U8String& path, SException* exception) {
    SFileReadStream stream;
    if (!stream.open(path)) {
        // A file that cannot be opened is parsed as empty text. The XML parse then fails, and the
        // failure is reported the usual way.
        return Parse(U8String(), exception);
    }
    return Create(&stream, exception);
}

SWidget* SWidgetBuilder::Create(SReadStream* stream, SException* exception) {
    // An absent stream or an unknown size is treated as an empty file.
    unsigned size = stream != nullptr ? stream->size() : SReadStream::InvalidValue;
    if (size == SReadStream::InvalidValue) {
        size = 0;
    }
    // One extra byte holds the terminator. A failed allocation goes the same way as an unreadable
    // file.
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (buffer == nullptr) {
        return Parse(U8String(), exception);
    }
    // Only the bytes actually read are terminated, so a short read yields shorter text rather than
    // uninitialised bytes.
    unsigned read = size > 0 ? stream->read(buffer.get(), size) : 0;
    if (read == SReadStream::InvalidValue) {
        read = 0;
    }
    buffer[read] = '\0';
    return Parse(U8String(buffer.get()), exception);
}

SWidget* SWidgetBuilder::Parse(const U8String& text, SException* exception) {
    // Whitespace in text nodes is kept as written, for example in the text of labels.
    tinyxml2::XMLDocument document(true, tinyxml2::PRESERVE_WHITESPACE);
    const tinyxml2::XMLError error = document.Parse(text.data(), text.size() - 1);
    if (error != tinyxml2::XML_SUCCESS) {
        // Only codes from 1 to 19 are turned into a name; any other code gives an empty name.
        const char* name = error >= 1 && error <= 19 ? tinyxml2::XMLDocument::ErrorIDToName(error) : "";
        Report(exception, U8String::Format("SWidgetBuilder: xml parse failed! %s", name));
        return nullptr;
    }
    // Must run before the traversal, since every attribute and text read afterwards relies on
    // valid UTF-8.
    MakeValidUtf8(&document);
    tinyxml2::XMLElement* root = document.FirstChildElement();
    if (root == nullptr) {
        Report(exception, U8String::Format("SWidgetBuilder: xml parse failed! %s",
                                           tinyxml2::XMLDocument::ErrorIDToName(tinyxml2::XML_ERROR_EMPTY_DOCUMENT)));
        return nullptr;
    }

    Build build;
    SWidget* result = nullptr;
    // Construction runs only when the walk succeeded and the root itself made a widget. A root
    // that failed to instantiate leaves `result` null.
    if (TraverseNodes(build, root, exception)) {
        if (Build::Record* record = build.find(root)) {
            ConstructWidgets(build, root);
            result = record->proxy.widget;
        }
    }
    // Widgets of elements outside the tree (below a State or style element, or under a root that made no
    // widget) were never linked to anything: they go now rather than leak.
    for (auto& [element, record] : build.records) {
        // Records that ConstructWidgets flagged were consumed, and their args were already
        // deleted. The remaining ones still own their args, and their widgets have no parent.
        if (!record.constructed) {
            delete record.proxy.args;
            record.proxy.args = nullptr;
            record.proxy.widget->destroyAll(true);
        }
    }
    return result;
}

bool SWidgetBuilder::TraverseNodes(Build& build, tinyxml2::XMLElement* root, SException* exception) {
    // A single stack, not recursion, so a deeply nested document does not exhaust the call stack.
    std::vector<tinyxml2::XMLElement*> stack{root};
    while (!stack.empty()) {
        tinyxml2::XMLElement* element = stack.back();
        stack.pop_back();
        const char* name = element->Name();
        const size_t length = std::strlen(name);
        // The parent's record exists only when the parent element made a widget. Under State,
        // Style or a skipped element, this is null.
        Build::Record* parent = build.find(ParentElement(element));
        SWidget* parentWidget = parent != nullptr ? parent->proxy.widget : nullptr;

        // Any name ending in "Style" counts, such as "Style" or "header_Style".
        if (length >= 5 && std::strcmp(name + length - 5, "Style") == 0) {
            if (element == root) {
                Report(exception, U8String("SWidgetBuilder: The root node cannot be style!"));
                return false;
            }
            SWidget* widget = parentWidget;
            // Plain "Style" targets the parent's widget itself.
            if (widget != nullptr && length > 5) {
                // "path_Style": the style of the widget the path reaches from the parent's widget.
                const std::string path(name, length >= 6 ? length - 6 : 0);
                const SAccessResult access = widget->getClass()->access(path.c_str(), widget);
                widget = nullptr;
                if (access.field != nullptr && access.address != nullptr &&
                    access.field->type().type_id() == EFieldType::Class) {
                    SDynamicObject* object = access.field->type().is_ptr()
                                                 ? *static_cast<SDynamicObject**>(access.address)
                                                 : static_cast<SDynamicObject*>(access.address);
                    widget = dynamic_cast<SWidget*>(object);
                }
            }
            if (widget != nullptr) {
                if (const char* sheet = element->GetText()) {
                    // The element text is used as a style sheet.
                    widget->setStyleSheet(U8String(sheet));
                }
                for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
                    // Each attribute sets a property of that widget's live style.
                    SetValue(widget->getStyleRaw(), a->Name(), a->Value());
                }
            }
            // Children are still walked. Widget elements among them find no parent record and so
            // are never constructed.
            PushChildren(stack, element);
            continue;
        }

        if (std::strcmp(name, "State") == 0) {
            const tinyxml2::XMLAttribute* first = element->FirstAttribute();
            if (parentWidget != nullptr && first != nullptr) {
                // The state name must be the very first attribute; later "name" attributes are
                // treated as properties.
                if (std::strcmp(first->Name(), "name") == 0) {
                    SStyle* style = parentWidget->getStateRaw(U8String(first->Value()));
                    // Every attribute after "name" sets a property of that state's style.
                    for (const tinyxml2::XMLAttribute* a = first->Next(); a != nullptr; a = a->Next()) {
                        SetValue(style, a->Name(), a->Value());
                    }
                } else {
                    Log(U8String("SWidgetBuilder: The <State> first attribute must be name!"), ELogType::Error);
                }
            }
            PushChildren(stack, element);
            continue;
        }

        // A widget element.
        SClass* widgetClass = nullptr;
        if (!SClassFactory::IsClassExist(name, &widgetClass)) {
            const U8String message = U8String::Format("SWidgetBuilder: widget class: \"%s\" not found!", name);
            // An unknown class fails the whole build only at the root. Below it, the element and
            // its whole subtree are skipped with a warning.
            if (element == root) {
                Report(exception, message);
                return false;
            }
            Log(message, ELogType::Warning);
            continue;
        }
        // Like an unknown class, a non-widget class skips the element together with its children.
        if (!widgetClass->isDescendantOf(SWidget::StaticClass())) {
            Log(U8String::Format("SWidgetBuilder: class: \"%s\" is not a widget!", name), ELogType::Warning);
            continue;
        }
        SWidget* widget = dynamic_cast<SWidget*>(widgetClass->newInstance());
        if (widget == nullptr) {
            continue; // an abstract class: newInstance said so
        }
        // A fresh style of the widget's own class; the arguments' main style is not used on this path.
        widget->m_style = widget->newStyle(nullptr);
        SAbstractConstructArgs* args = widget->newConstructArgs();
        // onConstruct may declare states in the args. Each becomes a style of the widget's own
        // class built from the declared style.
        widget->onConstruct(args);
        for (const SAbstractConstructArgs::State& state : args->states) {
            SStyle* style = widget->newStyle(state.style);
            // A duplicate state name is refused, and the refused style is freed here because the
            // holder did not adopt it.
            if (!widget->m_style_holder->addState(state.name, style)) {
                delete style;
            }
        }

        uint16_t slot = 0;
        for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next()) {
            if (std::strcmp(a->Name(), "slot") == 0) {
                // The slot is parsed as a 32-bit integer and cut to 16 bits: "70000" gives 4464,
                // and "-1" gives 65535.
                slot = static_cast<uint16_t>(U8String(a->Value()).toInt32());
            } else if (std::strcmp(a->Name(), "class") == 0) {
                widget->applyClassName(U8String(a->Value()));
            } else if (std::strcmp(a->Name(), "id") == 0) {
                widget->m_id = U8String(a->Value());
            } else {
                // Every other attribute goes through SetValue. Style fields shadow widget fields
                // of the same name.
                SetValue(widget, a->Name(), a->Value());
            }
        }
        // Inserting by element means each widget element has exactly one record, found again by
        // its children and by ConstructWidgets.
        Build::Record& record = build.records[element];
        record.proxy.widget = widget;
        record.proxy.slot = slot;
        record.proxy.args = args;
        // Element text goes to a field named "text" only when that field is a U8String held by
        // value. Otherwise the text is ignored.
        if (const char* text = element->GetText()) {
            SField* field = widget->getClass()->getField("text");
            if (field != nullptr && field->type().type_id() == EFieldType::Class && !field->type().is_ptr() &&
                std::strcmp(field->type().type_name(), "U8String") == 0) {
                *static_cast<U8String*>(static_cast<SDynamicObject*>(field->getAddr(widget))) = U8String(text);
            }
        }
        if (parent != nullptr) {
            // The child is listed in the parent's construct args, which ConstructWidgets hands to
            // the parent in document order.
            parent->proxy.args->children.append(record.proxy);
        }
        widget->onStyleUpdate();
        widget->onXmlConstruct();

        // A widget that takes its child elements itself returns true. The children are then not
        // walked and get no records.
        if (widget->onProcessXMLChildren(element)) {
            continue;
        }
        const SWidget::XMLVirtualElement virtualElements = widget->isEnableXMLVirtualElement();
        if (virtualElements.enabled) {
            // Child elements of such a widget become records in one of its reflected arrays
            // instead of widgets. The walk of that subtree ends here either way.
            TraverseSpecialNodes(widget, element, virtualElements.field);
            continue;
        }
        PushChildren(stack, element);
    }
    return true;
}

bool SWidgetBuilder::TraverseSpecialNodes(SWidget* widget, tinyxml2::XMLElement* element, const char* fieldName) {
    // Records live inside their parents' arrays. The walk is depth first, so an array grows (and may move
    // its elements) only once the subtrees of its earlier elements are done: the records on the path to
    // the current element never move while they are used.
    std::unordered_map<const tinyxml2::XMLElement*, SDynamicObject*> records;
    std::vector<tinyxml2::XMLElement*> stack;
    PushChildren(stack, element);
    auto stop = [](const char* message) {
        Log(U8String(message), ELogType::Error);
        return false;
    };
    while (!stack.empty()) {
        tinyxml2::XMLElement* current = stack.back();
        stack.pop_back();
        tinyxml2::XMLElement* parent = ParentElement(current);

        SField* field = nullptr;
        void* address = nullptr;
        if (parent == element) {
            // Direct children of the widget element go into the widget's own array field. Deeper
            // elements go into the "children" array of their parent's record.
            const SAccessResult access = widget->getClass()->access(fieldName != nullptr ? fieldName : "", widget);
            if (access.field == nullptr || access.address == nullptr) {
                return false;
            }
            field = access.field;
            address = access.address;
        } else {
            // The parent was handled before its children were pushed, so its record is already in
            // the map.
            SDynamicObject* parentRecord = records[parent];
            field = parentRecord->getClass()->getField("children");
            if (field == nullptr) {
                return stop("VirtualElement tree structure requires chlidren field!");
            }
            address = field->getAddr(parentRecord);
        }
        // A non-array field, or one without storage, stops the whole walk, and the completion hook
        // is then not called.
        if (field->type().type_id() != EFieldType::Array || address == nullptr) {
            return stop("VirtualElement field Need to be an array!");
        }
        // Records are objects held by the array; an array of pointers would hold no object to fill.
        const EFieldType elementType = field->type().inside_type();
        SClass* elementClass = nullptr;
        if (elementType.type_id() != EFieldType::Class || elementType.is_ptr() ||
            !SClassFactory::IsClassExist(elementType.type_name(), &elementClass)) {
            return stop("VirtualElement array type is not register!");
        }
        // Adds one default element and returns its address. The new element is filled in place.
        void* slot = static_cast<SAbstractArray*>(address)->appendDefault();
        if (slot == nullptr) {
            return stop("VirtualElement array type is not register!");
        }
        auto* record = static_cast<SDynamicObject*>(slot);
        records[current] = record;

        for (const tinyxml2::XMLAttribute* a = current->FirstAttribute(); a != nullptr; a = a->Next()) {
            // Attributes set the record's fields through the same path rules as widget attributes.
            SetValue(record, a->Name(), a->Value());
        }
        SField* typeField = record->getClass()->getField("type");
        SEnumClass* typeEnum = typeField != nullptr && typeField->type().type_id() == EFieldType::Enum
                                   ? EnumOf(typeField->type())
                                   : nullptr;
        if (typeEnum == nullptr) {
            return stop("VirtualElement need a type enum!");
        }
        // The element's tag selects the value of the record's "type" enum, so an element named
        // like an item gets that item. An unmatched tag keeps the default value with a warning.
        if (HasItem(typeEnum, current->Name())) {
            SetValue(record, "type", current->Name());
        } else {
            Log(U8String("VirtualElement type field does not exist!"), ELogType::Warning);
        }
        PushChildren(stack, current);
    }
    // Reached only when every element was stored.
    widget->onXMLVirtualElementBuilded();
    return true;
}

void SWidgetBuilder::SetValue(SDynamicObject* object, const char* path, const char* value) {
    if (object == nullptr || path == nullptr || path[0] == '\0' || value == nullptr) {
        return;
    }
    bool modified = false;
    // A leading '&' is stripped from the value and passed as true to makePropertyModified. For
    // example, "&5" writes 5 with that flag set.
    if (value[0] == '&') {
        modified = true;
        ++value;
    }
    SStyle* style = nullptr;
    U8String property;
    // For a style field, `style` and `property` name the style and its own field name, which is
    // needed for the modified test below.
    const SWidgetFieldPathResult target = AccessWidgetFieldPath(object, path, &style, &property);
    if (target.address == nullptr || target.field == nullptr) {
        return;
    }
    // The test runs only for style properties. Widget fields are always overwritten.
    if (style != nullptr) {
        const SStyle::ModifiedInfoReply before = style->makePropertyModified(property.data(), modified, false, true);
        if (before.modified || before.pinned) {
            return; // set in code or by an earlier attribute: that value stays
        }
    }

    const EFieldType& type = target.field->type();
    const U8String text(value);
    void* address = target.address;
    // Number fields are written by StoreNumberText. When it accepts the type and text, nothing
    // further is done.
    if (StoreNumberText(type.type_id(), address, text)) {
        return;
    }
    switch (type.type_id()) {
    case EFieldType::Class: {
        SClass* valueClass = nullptr;
        SClassFactory::IsClassExist(type.type_name(), &valueClass);
        if (type.is_ptr()) {
            // A pointer field is filled only with a resource class, loaded by name through the
            // application's resource manager.
            if (valueClass == nullptr || !valueClass->isDescendantOf(SResourceObject::StaticClass())) {
                return;
            }
            SApplication* application = SApplication::Get();
            SResourceManager* manager = application != nullptr ? application->getResourceManager() : nullptr;
            if (manager == nullptr) {
                return;
            }
            // The manager answers a name with whatever it stored under it: an object of another class
            // (an image where an SVG image is wanted) is not written.
            SResourceObject* resource = manager->loadResource(text, valueClass);
            // A null answer is also written, so a name that does not load leaves the pointer null.
            if (resource == nullptr || resource->getClass()->isDescendantOf(valueClass)) {
                *static_cast<SResourceObject**>(address) = resource;
            }
            return;
        }
        // A class held by value must be a value class, whose text form fromString parses.
        if (dynamic_cast<SValueClass*>(valueClass) == nullptr) {
            return;
        }
        auto* object = dynamic_cast<SDynamicValueObject*>(static_cast<SDynamicObject*>(address));
        if (object == nullptr) {
            return;
        }
        // "@name" on a colour reads the named colour from the chart in use. With no chart, the
        // field keeps its value.
        if (value[0] == '@' && std::strcmp(type.type_name(), "SColorF") == 0) {
            if (SColorChart* chart = SColorChart::GetInUse()) {
                *static_cast<SColorF*>(object) = chart->getColorRefFromName(value + 1);
            }
            return;
        }
        object->fromString(text);
        return;
    }
    case EFieldType::Enum:
        if (SEnumClass* enumClass = EnumOf(type)) {
            if (SEnumItem* item = enumClass->getItemByName(value)) {
                // The item's value is written as one byte.
                Store<int8_t>(address, item->getValue());
            }
        }
        return;
    case EFieldType::Bool:
        Store<bool>(address, text.toBool());
        return;
    case EFieldType::Long:
    case EFieldType::LongLong:
        // A 4-byte long takes the low 32 bits of the parsed 64-bit value.
        if (type.size() == 4) {
            Store<uint32_t>(address, static_cast<uint32_t>(text.toInt64()));
        } else {
            Store<int64_t>(address, text.toInt64());
        }
        return;
    case EFieldType::ULong:
    case EFieldType::ULongLong:
        if (type.size() == 4) {
            Store<uint32_t>(address, static_cast<uint32_t>(text.toUInt64()));
        } else {
            Store<uint64_t>(address, text.toUInt64());
        }
        return;
    default:
        return; // arrays, characters: not written
    }
}

void SWidgetBuilder::ConstructWidgets(Build& build, tinyxml2::XMLElement* element) {
    Build::Record* record = build.find(element);
    if (record == nullptr) {
        return;
    }
    SWidget* widget = record->proxy.widget;
    // The widget receives the child proxies gathered by TraverseNodes before any of its children
    // is itself constructed, so construction runs top down.
    widget->onConstruct_SetupChildren(record->proxy.args->children);
    widget->m_constructed = true;
    record->constructed = true;
    // Children of a virtual-element widget are array records, not widgets, so they are not
    // visited.
    if (!widget->isEnableXMLVirtualElement().enabled) {
        for (tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
             child = child->NextSiblingElement()) {
            // A child without a record, such as State, Style or a skipped element, returns at
            // once, and so does its subtree. Widgets found there are then freed by Parse.
            ConstructWidgets(build, child);
        }
    }
    // The args are freed only after the whole subtree is done, and the pointer is cleared so that
    // Parse's clean-up does not free them again.
    delete record->proxy.args;
    record->proxy.args = nullptr;
}

} // namespace Orv
