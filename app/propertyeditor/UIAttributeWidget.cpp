/*
 * Builds one property row, and picks the ValueItem that edits its field. onConstruct lays out a
 * line holding an expand button (hidden but keeping its width), the label and a value box, with a
 * collapsed content box below it. MakeValueItem chooses an item by the reflected field type:
 * scalars by type id, and classes by their registered record, with the specific classes tried
 * before the generic value and object items. The item is built and refreshed once at construction,
 * then refreshed from onTick on a timer. releaseValueItem and onDestruct delete it. A field with
 * no item, or a row with no value address, shows only its label.
 */
#include "app/propertyeditor/UIAttributeWidget.h"

#include "app/propertyeditor/BoolValueItem.h"
#include "app/propertyeditor/ColorObjectItem.h"
#include "app/propertyeditor/CommonObjectItem.h"
#include "app/propertyeditor/EnumValueItem.h"
#include "app/propertyeditor/FloatValueItem.h"
#include "app/propertyeditor/IntValueItem.h"
#include "app/propertyeditor/IntegerStorage.h"
#include "app/propertyeditor/PaperSizeObjectItem.h"
#include "app/propertyeditor/SoundRangeValueItem.h"
#include "app/propertyeditor/TimbreValueItem.h"
#include "app/propertyeditor/U8StringObjectItem.h"
#include "app/propertyeditor/UIAttributeObject.h"
#include "app/propertyeditor/ValueItem.h"
#include "app/propertyeditor/ValueObjectItem.h"
#include "app/services/AppResourceManager.h"
#include "orvcore/log/SConsole.h"
#include "orvcore/math/SColorF.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SField.h"
#include "orvcore/reflect/SReflect.h"
#include "orvcore/reflect/SValueClass.h"
#include "orvcore/string/U8String.h"
#include "orvgui/controls/ControlParts.h"
#include "orvgui/controls/SButtonBox.h"
#include "orvgui/controls/SHorizontalBox.h"
#include "orvgui/controls/SSvgIcon.h"
#include "orvgui/controls/SVerticalBox.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/widget/SBox.h"
#include "orvgui/widget/SLabel.h"
#include "qvkeditor/generator/PaperSize.h"
#include "qvkeditor/instrument/SoundRange.h"
#include "qvkeditor/instrument/Timbre.h"

#include <set>
#include <string>

namespace Qvk {

ORV_REFLECT_CLASS_RECORD(UIAttributeWidget, Orv::SControlWidget);
ORV_REFLECT_FIELDS(UIAttributeWidget) {}

using Orv::ControlParts::Make;
using Orv::ControlParts::StyleOf;

namespace {

// A class held by value that the factory does not know is shown by its label; said once per type.
void LogUnknownClass(const Orv::SField* field) {
    // Shared by every row for the life of the process, so each unregistered type name is logged
    // once. insert's second is false when the name is already there.
    static std::set<std::string> logged;
    // A type without a name is keyed as an empty name, so all such fields share one warning.
    const char* name = field->type().type_name() != nullptr ? field->type().type_name() : "";
    if (!logged.insert(name).second) {
        return;
    }
    Orv::SConsole::Get()->log(
        Orv::U8String::Format("UIAttributeWidget: field %s has the unregistered class \"%s\": shown by its label only",
                              field->getName(), name),
        Orv::ELogType::Warning);
}

// Makes an item of the given type with the row as its constructor argument, returned as the base
// type.
template <typename Item> std::unique_ptr<ValueItem> New(UIAttributeWidget* row) {
    return std::make_unique<Item>(row);
}

} // namespace

UIAttributeWidget::UIAttributeWidget() = default;

UIAttributeWidget::~UIAttributeWidget() = default;

UIAttributeWidget::ConstructArgs UIAttributeWidget::MakeConstructArgs() {
    ConstructArgs args;
    args.construct();
    return args;
}

Orv::SAbstractConstructArgs* UIAttributeWidget::newConstructArgs() {
    auto* args = new ConstructArgs();
    args->construct();
    return args;
}

// A null return means the row shows only its label.
std::unique_ptr<ValueItem> UIAttributeWidget::MakeValueItem(UIAttributeWidget* row, const Orv::SField* field) {
    if (field == nullptr) {
        return nullptr;
    }
    const Orv::EFieldType& type = field->type();
    // Pointer fields never get an item, whatever they point to.
    if (type.is_ptr()) {
        return nullptr;
    }
    switch (type.type_id()) {
    case Orv::EFieldType::Float:
        return New<FloatValueItem>(row);
    case Orv::EFieldType::Long:
    case Orv::EFieldType::LongLong:
    case Orv::EFieldType::Int:
    case Orv::EFieldType::Short:
    case Orv::EFieldType::ULong:
    case Orv::EFieldType::ULongLong:
    case Orv::EFieldType::UInt:
    case Orv::EFieldType::UShort:
        // Every integer type goes through IntegerStorage; it gets an IntValueItem only when KindOf
        // reports a nonzero byte size for it.
        return IntegerStorage::KindOf(type).bytes != 0 ? New<IntValueItem>(row) : nullptr;
    case Orv::EFieldType::Bool:
        return New<BoolValueItem>(row);
    case Orv::EFieldType::Enum:
        return New<EnumValueItem>(row);
    case Orv::EFieldType::None:
        // A class that was not registered when the fields were read.
        if (type.type_name() != nullptr && std::string(type.type_name()).rfind("class ", 0) == 0) {
            LogUnknownClass(field);
        }
        return nullptr;
    case Orv::EFieldType::Class:
        break;
    default:
        return nullptr; // double, characters, arrays
    }
    // IsClassExist fills `record` when the class is registered.
    Orv::SClass* record = nullptr;
    if (type.type_name() == nullptr || !Orv::SClassFactory::IsClassExist(type.type_name(), &record) ||
        record == nullptr) {
        LogUnknownClass(field);
        return nullptr;
    }
    // The first base that matches wins, and the specific classes are tried before the generic
    // ones. For example, a class derived from SoundRange gets SoundRangeValueItem, even if its
    // record is also an SValueClass.
    if (record->isDescendantOf(Orv::U8String::StaticClass())) {
        return New<U8StringObjectItem>(row);
    }
    if (record->isDescendantOf(Orv::SColorF::StaticClass())) {
        return New<ColorObjectItem>(row);
    }
    if (record->isDescendantOf(PaperSize::StaticClass())) {
        return New<PaperSizeObjectItem>(row);
    }
    if (record->isDescendantOf(SoundRange::StaticClass())) {
        return New<SoundRangeValueItem>(row);
    }
    if (record->isDescendantOf(Timbre::StaticClass())) {
        return New<TimbreValueItem>(row);
    }
    // Value objects have a text form to edit; other reflected objects show their fields only.
    if (dynamic_cast<Orv::SValueClass*>(record) != nullptr) {
        return New<ValueObjectItem>(row);
    }
    return New<CommonObjectItem>(row);
}

void UIAttributeWidget::onConstruct(Orv::SAbstractConstructArgs* args) {
    Orv::SControlWidget::onConstruct(args);
    if (auto* own = dynamic_cast<ConstructArgs*>(args)) {
        m_value_address = own->valueAddress;
        m_field = own->field;
        m_owner = own->owner;
    }
    const char* displayName = m_field != nullptr ? m_field->getMetadata("display-name") : nullptr;
    // The label is the "display-name" metadata if present, else the field name, else empty when
    // there is no field.
    const char* label = displayName != nullptr ? displayName : (m_field != nullptr ? m_field->getName() : "");

    Orv::SBox::ConstructArgs contentArgs = Orv::SBox::MakeConstructArgs();
    // The nested content sits indented 10 and stays collapsed until setExpanded(true).
    StyleOf<Orv::SBox_Style>(contentArgs)
        .Visibility(Orv::EVisibility::Collapsed, false)
        .Margin(Orv::SRectF(10.0f, 0.0f, 0.0f, 0.0f), false);
    m_content_box = Make<Orv::SBox>(contentArgs);

    Orv::SBox::ConstructArgs valueArgs = Orv::SBox::MakeConstructArgs();
    // The value box fills what is left of the line, and starts collapsed.
    StyleOf<Orv::SBox_Style>(valueArgs).Visibility(Orv::EVisibility::Collapsed, false).Fill(true, false);
    m_value_box = Make<Orv::SBox>(valueArgs);

    Orv::SLabel::ConstructArgs labelArgs = Orv::SLabel::MakeConstructArgs();
    labelArgs.Text(Orv::U8String(label));
    StyleOf<Orv::SLabel_Style>(labelArgs).VAlign(Orv::EVAlign::Center, false);
    Orv::SBox::ConstructArgs labelBoxArgs = Orv::SBox::MakeConstructArgs();
    StyleOf<Orv::SBox_Style>(labelBoxArgs).Fill(true, false);
    labelBoxArgs[Make<Orv::SLabel>(labelArgs)];

    Orv::SSvgIcon::ConstructArgs iconArgs = Orv::SSvgIcon::MakeConstructArgs();
    StyleOf<Orv::SSvgIcon_Style>(iconArgs)
        .Svg(LoadResourceSvg("resources/icon_collapsed.svg"), false)
        .VAlign(Orv::EVAlign::Center, false);
    m_expand_icon = Make<Orv::SSvgIcon>(iconArgs);
    Orv::SButtonBox::ConstructArgs buttonArgs = Orv::SButtonBox::MakeConstructArgs();
    // Hidden keeps its width, so every label starts at the same place.
    StyleOf<Orv::SButtonBox_Style>(buttonArgs).Width(20.0f, false).Visibility(Orv::EVisibility::Hidden, false);
    if (auto* hover = dynamic_cast<Orv::SButtonBox_Style*>(buttonArgs.getState(Orv::U8String("hover")))) {
        hover->OverlayColor(Orv::SColorF::Aqua, false);
    }
    buttonArgs.MouseClick(
        Orv::SButtonBox::ClickDelegate(this, [](UIAttributeWidget* row, const Orv::SPointerEvent&) { row->toggle(); }));
    buttonArgs[m_expand_icon];
    m_expand_button = Make<Orv::SButtonBox>(buttonArgs);

    Orv::SStackBox::ConstructArgs lineArgs = Orv::SHorizontalBox::MakeConstructArgs();
    // A right margin of 20 keeps the controls off the row's right edge.
    StyleOf<Orv::SStackBox_Style>(lineArgs).Margin(Orv::SRectF(0.0f, 0.0f, 20.0f, 0.0f), false);
    lineArgs[m_expand_button];
    lineArgs[Make<Orv::SBox>(labelBoxArgs)];
    lineArgs[m_value_box];

    Orv::SStackBox::ConstructArgs columnArgs = Orv::SVerticalBox::MakeConstructArgs();
    StyleOf<Orv::SStackBox_Style>(columnArgs).Margin(Orv::SRectF(0.0f, 2.0f, 0.0f, 0.0f), false);
    // The line sits on top, and the content box below it.
    columnArgs[Make<Orv::SHorizontalBox>(lineArgs)];
    columnArgs[m_content_box];
    addWidget(Make<Orv::SVerticalBox>(columnArgs));

    // The item is made after the layout, because its build() calls addToValueBox, so the row's
    // boxes must already exist.
    m_value_item = MakeValueItem(this, m_field);
    // A row with no value address (no object) drops its item, so onTick has nothing to refresh.
    if (m_value_item != nullptr && m_value_address != nullptr) {
        m_value_item->build();
        // Filling the controls at once means the row does not show empty until the first timed
        // refresh.
        m_value_item->refresh(0.0f);
    } else {
        m_value_item.reset();
    }
}

void UIAttributeWidget::releaseValueItem() {
    // The row stays in the tree but stops editing and refreshing; the editor calls this before
    // destroying rows.
    m_value_item.reset();
}

void UIAttributeWidget::onDestruct() {
    // The item is deleted before the base destruct, while the row's widgets still exist.
    m_value_item.reset();
    Orv::SControlWidget::onDestruct();
}

void UIAttributeWidget::setExpanded(bool expanded) {
    m_expanded = expanded;
    m_expand_icon->getStyle()->setSvg(
        LoadResourceSvg(expanded ? "resources/icon_expanded.svg" : "resources/icon_collapsed.svg"));
    // Only the content box and the icon change; the expand button keeps the visibility it was
    // given at construction.
    m_content_box->getStyle()->setVisibility(expanded ? Orv::EVisibility::Visible : Orv::EVisibility::Collapsed);
}

void UIAttributeWidget::onTick(float seconds) {
    Orv::SControlWidget::onTick(seconds);
    // Time adds up tick by tick. The test is strictly greater, and the timer restarts at 0, so
    // time past the interval is dropped: with 0.2 s ticks and an interval of 0.5 s, the refresh
    // falls on the third tick (0.6 > 0.5) and 0.1 s is lost.
    m_refresh_timer += seconds;
    if (m_refresh_timer > RefreshInterval) {
        if (m_value_item != nullptr) {
            // The refresh is passed the length of the last tick, not the time that built up since
            // the previous refresh.
            m_value_item->refresh(seconds);
        }
        m_refresh_timer = 0.0f;
    }
}

} // namespace Qvk
