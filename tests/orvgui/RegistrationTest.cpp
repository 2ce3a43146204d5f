// Class registration and enumerations of the widget library: widget, style and value classes created by
// name with their reflection parents, every enumeration read and printed by item name and style name, and
// the records of enumerations found from their types.

#include "tests/orvgui/ControlsTestSupport.h"

#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SDynamicObject.h"
#include "orvgui/style/EEasingFunction.h"
#include "orvgui/style/SStyleEnum.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/style/StyleEnums.h"
#include "orvgui/widget/SGeometry.h"
#include "tests/support/TestFiles.h"

#include <string>
#include <vector>

using namespace Orv;
using TestSupport::CapturedLog;

namespace {

class Registration : public GuiTest::GuiEnvironment {};

TEST_F(Registration, ClassesAreCreatedByNameUnderTheirReflectionParents) {
    // Each pair is a class name and its expected reflection parent. ASSERT_NO_FATAL_FAILURE ends
    // the test when an assertion inside the helper fails, instead of running on.
    ASSERT_NO_FATAL_FAILURE(ControlsTest::ExpectRegisteredUnderParents({
        {"SWidget", "SDynamicObject"},
        {"SStyle", "SDynamicObject"},
        {"STransitionProperty", "SDynamicObject"},
        // The value classes' records name the object record as their parent.
        {"SBackgroundSize", "SDynamicObject"},
        {"STransitions", "SDynamicObject"},
        {"SRenderTransform", "SDynamicObject"},
        {"SWidget_Style", "SStyle"},
        {"SButton_Style", "SButtonBox_Style"},
        {"SMenuWindow_Style", "SPopupWindow_Style"},
        {"SSpinBox_Style", "SAbstractSpinBox_Style"},
    }));

    // A widget made by name is constructed like any other and carries the class's style.
    SClass* widgetClass = SClassFactory::GetClass("SWidget");
    // newInstance returns a base pointer; dynamic_cast yields null when the record does not create
    // an SWidget, which the next assertion catches.
    auto* widget = dynamic_cast<SWidget*>(widgetClass->newInstance());
    ASSERT_NE(widget, nullptr);
    SWidget::ConstructArgs args;
    // Construction with default args is what creates the style; the checks below show that its
    // class matches the widget class and that its owner is this widget.
    widget->construct(&args);
    ASSERT_NE(widget->getStyle(), nullptr);
    EXPECT_STREQ(widget->getStyle()->getClass()->getName(), "SWidget_Style");
    EXPECT_EQ(widget->getStyle()->getOwner(), widget);
    widget->destroyAll(true);

    // The geometry record starts at scale 1 with everything else zero.
    SGeometry geometry;
    // A default geometry has layout scale 1, while size and bounding box are zero.
    EXPECT_EQ(geometry.getLayoutScale(), 1.0f);
    EXPECT_EQ(geometry.getSize(), SVec2(0, 0));
    EXPECT_EQ(geometry.getBoundBox(), SRectF(0.0f));
    // Compares addresses, not values: a default geometry refers to the one shared identity matrix
    // rather than holding a copy.
    EXPECT_EQ(&geometry.getRenderTransformMatrix(), &SGeometry::SharedIdentity());
}

// One expected enumeration item: its numeric value, its item name and its optional style name.
struct Item {
    int value;
    const char* name;
    // When set, this must be the item's only alias name.
    const char* styleName; // null: none
};

// Every item reads back from its item name and its style name and prints as its style name (its item
// name when it has none); the record is found from the type and holds exactly these items.
template <typename E> void CheckEnumeration(const char* name, const std::vector<Item>& items) {
    SCOPED_TRACE(name);
    // The record reached from the type must be the same object that the factory returns for the
    // name.
    SEnumClass* record = SStyleEnum<E>::Class();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record, SClassFactory::GetClass(name));
    EXPECT_STREQ(record->getName(), name);
    EXPECT_EQ(record->getParent(), nullptr);
    // The record's size must match sizeof(E).
    EXPECT_EQ(record->getSize(), sizeof(E));
    // The item count must match exactly, so an extra or a missing item fails here, before the
    // per-item loop.
    ASSERT_EQ(record->getItems().size(), static_cast<int>(items.size()));
    for (size_t i = 0; i < items.size(); ++i) {
        const Item& expected = items[i];
        SCOPED_TRACE(expected.name);
        // Items are compared by position, so the expected list must follow the record's
        // declaration order.
        const SEnumItem* item = record->getItems()[static_cast<unsigned>(i)];
        EXPECT_EQ(item->getValue(), expected.value);
        EXPECT_STREQ(item->getName(), expected.name);
        E value{};
        ASSERT_TRUE(SStyleEnum<E>::Read(U8String(expected.name), value));
        EXPECT_EQ(static_cast<int>(value), expected.value);
        if (expected.styleName != nullptr) {
            ASSERT_EQ(item->getAliasNameCount(), 1);
            EXPECT_STREQ(item->getAliasName(0), expected.styleName);
            // Resets the value so that the read from the style name must set it again on its own.
            value = E{};
            ASSERT_TRUE(SStyleEnum<E>::Read(U8String(expected.styleName), value));
            EXPECT_EQ(static_cast<int>(value), expected.value);
            // When an item has a style name, Print returns that style name rather than the item
            // name.
            EXPECT_EQ(SStyleEnum<E>::Print(static_cast<E>(expected.value)), U8String(expected.styleName));
        } else {
            EXPECT_EQ(item->getAliasNameCount(), 0);
            // Without a style name, Print falls back to the item name.
            EXPECT_EQ(SStyleEnum<E>::Print(static_cast<E>(expected.value)), U8String(expected.name));
        }
    }
}

TEST_F(Registration, EnumerationsReadAndPrintTheirStyleNames) {
    CheckEnumeration<EWindowFrameType>(
        "EWindowFrameType", {{0, "NoFrame", "no-frame"}, {1, "Classic", "classic"}, {2, "ToolWindow", "tool-window"}});
    CheckEnumeration<EWindowShadowType>("EWindowShadowType",
                                        {{0, "NoShadow", "no-shadow"}, {1, "Classic", "classic"}, {2, "Drop", "drop"}});
    CheckEnumeration<EBackgroundRepeat>("EBackgroundRepeat", {{0, "NoRepeat", "no-repeat"},
                                                              {1, "Repeat", "repeat"},
                                                              {2, "RepeatX", "repeat-x"},
                                                              {3, "RepeatY", "repeat-y"},
                                                              {4, "Mirror", "mirror"},
                                                              {5, "MirrorX", "mirror-x"},
                                                              {6, "MirrorY", "mirror-y"},
                                                              {7, "Box", "box"}});
    CheckEnumeration<EPaddingSize>("EPaddingSize", {{0, "BorderBox", "border-box"}, {1, "NoBorder", "no-border"}});
    CheckEnumeration<SComboBoxOptionType>("SComboBoxOptionType", {{0, "Option", nullptr}});
    CheckEnumeration<EWidgetCursor>("EWidgetCursor", {{0, "Default", "default"},
                                                      {1, "TextEdit", "text-edit"},
                                                      {2, "SizeTopBottom", "size-top-bottom"},
                                                      {3, "SizeLeftRight", "size-left-right"},
                                                      {4, "SizeSouthEast", "size-south-east"},
                                                      {5, "SizeSouthWest", "size-south-west"},
                                                      {6, "SizeAll", "size-all"},
                                                      {7, "Hand", "hand"},
                                                      {8, "Cross", "cross"}});
    CheckEnumeration<EMenuElementType>("EMenuElementType", {{0, "Button", nullptr}, {1, "DividingLine", nullptr}});
    CheckEnumeration<EMenuType>("EMenuType", {{0, "Menu", nullptr}});
    CheckEnumeration<ETextHAlign>("ETextHAlign", {{0, "Left", nullptr}, {1, "Center", nullptr}, {2, "Right", nullptr}});
    CheckEnumeration<ETextOverflow>(
        "ETextOverflow", {{0, "Clip", "clip"}, {1, "Ellipsis", "ellipsis"}, {2, "CenterEllipsis", "center-ellipsis"}});
    CheckEnumeration<ETextVAlign>("ETextVAlign", {{0, "Top", nullptr}, {1, "Center", nullptr}, {2, "Bottom", nullptr}});
    CheckEnumeration<EClamp>(
        "EClamp",
        {{0, "NoClamp", "no-clamp"}, {1, "Position", "position"}, {2, "PositionAndSize", "position-and-size"}});
    CheckEnumeration<EClipType>("EClipType",
                                {{0, "NoClip", "no-clip"}, {1, "ClipToBounds", "clip-to-bounds"}, {2, "Mask", "mask"}});
    CheckEnumeration<EHAlign>(
        "EHAlign", {{0, "Fill", "fill"}, {1, "Left", "left"}, {2, "Center", "center"}, {3, "Right", "right"}});
    CheckEnumeration<ELayoutDir>("ELayoutDir", {{0, "Horizontal", "horizontal"}, {1, "Vertical", "vertical"}});
    CheckEnumeration<EVAlign>(
        "EVAlign", {{0, "Fill", "fill"}, {1, "Top", "top"}, {2, "Center", "center"}, {3, "Bottom", "bottom"}});
    // EVisibility has items for 0, 1 and 3 only; Collapsed is 3, and 2 has no item (see the next
    // test).
    CheckEnumeration<EVisibility>("EVisibility",
                                  {{0, "Visible", "visible"}, {1, "Hidden", "hidden"}, {3, "Collapsed", "collapsed"}});
    const char* const easings[] = {
        "EaseInSine",    "EaseOutSine",    "EaseInOutSine",    "EaseInCubic",   "EaseOutCubic", "EaseInOutCubic",
        "EaseInQuint",   "EaseOutQuint",   "EaseInOutQuint",   "EaseInCirc",    "EaseOutCirc",  "EaseInOutCirc",
        "EaseInElastic", "EaseOutElastic", "EaseInOutElastic", "EaseInQuad",    "EaseOutQuad",  "EaseInOutQuad",
        "EaseInQuart",   "EaseOutQuart",   "EaseInOutQuart",   "EaseInExpo",    "EaseOutExpo",  "EaseInOutExpo",
        "EaseInBack",    "EaseOutBack",    "EaseInOutBack",    "EaseOutBounce", "EaseInBounce", "EaseInOutBounce",
    };
    std::vector<Item> easingItems;
    // Easing values start at 1, not 0: index 0 (EaseInSine) is value 1 and index 29
    // (EaseInOutBounce) is value 30. The name array must therefore follow the value order.
    for (int i = 0; i < 30; ++i) {
        easingItems.push_back({i + 1, easings[i], nullptr});
    }
    CheckEnumeration<EEasingFunction>("EEasingFunction", easingItems);
}

TEST_F(Registration, ValuesAndWordsWithoutAnItem) {
    // The visibilities set from code have no item: nothing prints them and no word reads as them.
    for (int value : {2, 4, 5}) {
        // Starts as "x" so that an empty result shows Print actually returned an empty string.
        // Anything Print logs is captured, not shown.
        U8String printed("x");
        CapturedLog([&] { printed = SStyleEnum<EVisibility>::Print(static_cast<EVisibility>(value)); });
        EXPECT_EQ(printed, U8String()) << value;
    }
    // Words are matched exactly; each enumeration has its own words.
    const struct {
        const char* text;
        bool found;
        EHAlign value;
    } cases[] = {
        {"center", true, EHAlign::Center}, {"Center", true, EHAlign::Center}, {"CENTER", false, EHAlign::Fill},
        {"top", false, EHAlign::Fill},     {"", false, EHAlign::Fill},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at Fill, and every failing case expects Fill afterwards, which shows that a
        // failed read leaves the value unchanged.
        EHAlign value = EHAlign::Fill;
        // Starts as true so that a false result can only come from Read.
        bool found = true;
        const std::string log = CapturedLog([&] { found = SStyleEnum<EHAlign>::Read(U8String(c.text), value); });
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(value, c.value);
        // A log entry appears exactly when the word is not found.
        EXPECT_EQ(log.empty(), c.found) << "a word without an item is reported";
    }
    EVAlign vertical = EVAlign::Fill;
    // The word that EHAlign rejects above reads as Top in EVAlign.
    EXPECT_TRUE(SStyleEnum<EVAlign>::Read(U8String("top"), vertical));
    EXPECT_EQ(vertical, EVAlign::Top);
}

} // namespace
