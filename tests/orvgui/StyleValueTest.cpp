// The value types the style classes hold: transition list, render transform and background size with
// their text forms, the colour chart with its references, and the style enumerations.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SEnumClass.h"
#include "orvcore/reflect/SEnumItem.h"
#include "orvgui/style/SBackgroundSize.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SRenderTransform.h"
#include "orvgui/style/STransitions.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <cfloat>
#include <cmath>
#include <string>

using namespace Orv;
using GuiTest::Chart;
using testing::HasSubstr;
using TestSupport::CapturedLog;

namespace {

class StyleValue : public GuiTest::GuiEnvironment {};

std::string Text(const U8String& text) {
    return text.data();
}

} // namespace

TEST_F(StyleValue, TransitionListText) {
    struct Case {
        const char* text;
        bool ok;
        int count;
    };
    const Case cases[] = {
        {"", true, 0},
        {"[]", true, 0},
        {"[opacity]", true, 1},
        {"[opacity,0.3,0,EaseInQuad],[width,0.5]", true, 2},
        {"[a,1,2,EaseInQuad,0.5,extra]", true, 0}, // six values: skipped
        {"[a,1", false, 0},
        {"x[a]", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        STransitions list;
        list.m_propertys.append(STransitionProperty(U8String("stale"), 1.0f));
        bool ok = false;
        CapturedLog([&] { ok = list.fromString(U8String(c.text)); });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(list.size(), c.count);
    }

    STransitions list;
    ASSERT_TRUE(list.fromString(U8String(" [opacity] , [width,0.5,0.1,EaseInQuad,0.5]")));
    ASSERT_EQ(list.size(), 2);
    const STransitionProperty& first = list.m_propertys[0];
    EXPECT_EQ(first.m_property, U8String("opacity"));
    EXPECT_EQ(first.m_duration, 0.5f);
    EXPECT_EQ(first.m_delay, 0.0f);
    EXPECT_EQ(first.m_timing_function, EEasingFunction::EaseOutCubic);
    EXPECT_EQ(first.m_discrete_threshold, 1.0f);
    const STransitionProperty& second = list.m_propertys[1];
    EXPECT_EQ(second.m_delay, 0.1f);
    EXPECT_EQ(second.m_timing_function, EEasingFunction::EaseInQuad);
    EXPECT_EQ(second.m_discrete_threshold, 0.5f);

    // Four values per entry: the threshold does not travel.
    EXPECT_EQ(Text(list.toString()), "[opacity,0.5,0,EaseOutCubic],[width,0.5,0.1,EaseInQuad]");
    STransitions back;
    ASSERT_TRUE(back.fromString(list.toString()));
    EXPECT_EQ(back.m_propertys[1].m_discrete_threshold, 1.0f);
    EXPECT_EQ(Text(STransitions().toString()), "");

    // An unknown easing name keeps the default curve, with the enumeration's warning.
    STransitions unknown;
    const std::string log = CapturedLog([&] { EXPECT_TRUE(unknown.fromString(U8String("[a,1,0,Wobble]"))); });
    EXPECT_THAT(log, HasSubstr("Wobble"));
    ASSERT_EQ(unknown.size(), 1);
    EXPECT_EQ(unknown.m_propertys[0].m_timing_function, EEasingFunction::EaseOutCubic);
}

TEST_F(StyleValue, RenderTransform) {
    SRenderTransform transform;
    EXPECT_FALSE(transform.hasTransform());
    EXPECT_FALSE(transform.has3DTransform());
    EXPECT_EQ(Text(transform.toString()), "scale(1,1,1),pivot(0.5,0.5,0.5)");

    transform.m_rotation.yaw = 45.0f;
    EXPECT_TRUE(transform.hasTransform());
    EXPECT_FALSE(transform.has3DTransform()) << "yaw turns in the widget's plane";
    EXPECT_EQ(Text(transform.toString()), "rotator(0,0,45),scale(1,1,1),pivot(0.5,0.5,0.5)");
    transform.m_rotation.roll = 30.0f;
    EXPECT_TRUE(transform.has3DTransform());

    SRenderTransform nan;
    nan.m_scale.x = std::nanf("");
    EXPECT_TRUE(nan.hasTransform());

    // The text form reads back to an equal transform.
    SRenderTransform source;
    source.m_translation = SVec3(1.0f, -5.0f, 2.0f);
    source.m_rotation = SRotator(10.0f, 20.0f, 30.0f);
    source.m_scale = SVec3(0.5f, 2.0f, 1.0f);
    SRenderTransform copy;
    ASSERT_TRUE(copy.fromString(source.toString()));
    EXPECT_EQ(copy, source);

    // One number for "scale" sets x only; names ignore case; a syntax error changes nothing.
    SRenderTransform scaled;
    ASSERT_TRUE(scaled.fromString(U8String("SCALE(2),Translate(0,-5)")));
    EXPECT_EQ(scaled.m_scale, SVec3(2.0f, 1.0f, 1.0f));
    EXPECT_EQ(scaled.m_translation, SVec3(0.0f, -5.0f, 0.0f));
    CapturedLog([&] { EXPECT_FALSE(scaled.fromString(U8String("scale((3)"))); });
    EXPECT_EQ(scaled.m_scale, SVec3(2.0f, 1.0f, 1.0f));
}

TEST_F(StyleValue, BackgroundSize) {
    struct Case {
        const char* text;
        bool ok;
        int32_t width;
        int32_t height;
        const char* written;
    };
    const Case cases[] = {
        {"Cover", true, -4, -4, "Cover"},        {"contain", true, -3, -3, "Contain"},
        {"100,auto", true, 100, -1, "100,Auto"}, {"Fill,7,9", true, -2, 7, "Fill,7"},
        {"", false, -1, -1, "Auto,Auto"},        {"a(", false, -1, -1, "Auto,Auto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SBackgroundSize size;
        bool ok = false;
        CapturedLog([&] { ok = size.fromString(U8String(c.text)); });
        EXPECT_EQ(ok, c.ok);
        EXPECT_EQ(size.width, c.width);
        EXPECT_EQ(size.height, c.height);
        EXPECT_EQ(Text(size.toString()), c.written);
    }
}

TEST_F(StyleValue, ColourChartReferences) {
    SColorChart& chart = Chart();
    // The first chart of the process numbers its entries from 0 in table order.
    EXPECT_EQ(chart.m_Text.r, 0.0f);
    EXPECT_EQ(chart.m_ScrollBarPressHandle.r, 67.0f);
    EXPECT_EQ(chart.m_WindowActiveTitle.r, 6.0f);
    EXPECT_EQ(chart.m_Text.a, FLT_MIN);
    EXPECT_TRUE(SColorChart::IsReference(chart.m_Text));

    const SColorF text = chart.registerColor("Text", SColorF::Red);
    EXPECT_EQ(text, chart.m_Text);
    EXPECT_EQ(SColorChart::DeRef(text), SColorF(0.2f, 0.2f, 0.2f, 1.0f)) << "an existing entry keeps its colour";
    EXPECT_EQ(chart.getColorRefFromName("text"), SColorChart::NullColor) << "names are case-sensitive";
    EXPECT_EQ(CapturedLog([&] { EXPECT_EQ(chart.getColorFromName("missing"), SColorChart::NullColor); }), "");

    // Plain colours resolve to themselves; a missing identifier is logged.
    EXPECT_EQ(SColorChart::DeRef(SColorF::Gold), SColorF::Gold);
    EXPECT_EQ(CapturedLog([&] { SColorChart::DeRef(SColorChart::NullColor); }), "");
    const SColorF lost(1000.0f, 0.0f, 0.0f, FLT_MIN);
    EXPECT_THAT(CapturedLog([&] { EXPECT_EQ(SColorChart::DeRef(lost), SColorChart::NullColor); }),
                HasSubstr("Error: SColorChart::DeRef Color Not Found! ID: 1000"));

    // Changing an entry changes every holder of its reference.
    const SColorF before = SColorChart::DeRef(chart.m_ButtonBorder);
    chart.setColor("Button.Border", SColorF::Red);
    EXPECT_EQ(SColorChart::DeRef(chart.m_ButtonBorder), SColorF::Red);
    SColorF reference = chart.m_ButtonBorder;
    chart.setColor(reference, SColorF::Blue);
    EXPECT_EQ(chart.getColorFromName("Button.Border"), SColorF::Blue);
    SColorF null = SColorChart::NullColor;
    chart.setColor(null, SColorF::Blue);
    EXPECT_EQ(SColorChart::NullColor, SColorF(FLT_MIN, FLT_MIN, FLT_MIN, FLT_MIN));
    chart.setColor("Button.Border", before);

    // A second chart numbers its entries after the first.
    SColorChart second;
    EXPECT_GE(second.m_Text.r, 68.0f);
    const SColorF added = second.registerColor("Custom.Entry", SColorF::Green);
    EXPECT_EQ(added.r, second.m_Text.r + 68.0f);
    second.debug();
    SColorChart::SetInUse(&second);
    EXPECT_EQ(SColorChart::DeRef(second.m_WindowBorder), SColorF::Red);
    EXPECT_EQ(SColorChart::DeRef(added), SColorF::Red);
    SColorChart::SetInUse(&Chart());
}

TEST_F(StyleValue, EnumerationsByItemAndStyleName) {
    struct Case {
        const char* enumeration;
        const char* name;
        int value; // -1: no such item
    };
    const Case cases[] = {
        {"EHAlign", "Center", 2},
        {"EHAlign", "center", 2},
        {"EVAlign", "center", 2},
        {"EVAlign", "Left", -1},
        {"EVisibility", "collapsed", 3},
        {"EVisibility", "Hidden", 1},
        {"ETextHAlign", "Right", 2},
        {"ETextHAlign", "right", -1},
        {"EBackgroundRepeat", "mirror-x", 5},
        {"EWidgetCursor", "size-south-west", 5},
        {"EWindowFrameType", "tool-window", 2},
        {"EWindowShadowType", "drop", 2},
        {"EPaddingSize", "no-border", 1},
        {"EClamp", "position-and-size", 2},
        {"EClipType", "clip-to-bounds", 1},
        {"ETextOverflow", "center-ellipsis", 2},
        {"ETextVAlign", "Bottom", 2},
        {"ELayoutDir", "vertical", 1},
        {"EEasingFunction", "EaseInBounce", 29},
        {"EEasingFunction", "EaseOutBounce", 28},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.enumeration) + " " + c.name);
        auto* record = dynamic_cast<SEnumClass*>(SClassFactory::GetClass(c.enumeration));
        ASSERT_NE(record, nullptr);
        SEnumItem* item = nullptr;
        CapturedLog([&] { item = record->getItemByName(c.name); });
        if (c.value < 0) {
            EXPECT_EQ(item, nullptr);
        } else {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->getValue(), c.value);
        }
    }
    // The code-only visibilities have no item.
    auto* visibility = dynamic_cast<SEnumClass*>(SClassFactory::GetClass("EVisibility"));
    ASSERT_NE(visibility, nullptr);
    EXPECT_EQ(visibility->getItems().size(), 3);
    for (int value : {2, 4, 5}) {
        CapturedLog([&] { EXPECT_EQ(visibility->getItemByValue(static_cast<signed char>(value)), nullptr); });
    }
    auto* easing = dynamic_cast<SEnumClass*>(SClassFactory::GetClass("EEasingFunction"));
    ASSERT_NE(easing, nullptr);
    EXPECT_EQ(easing->getItems().size(), 30);
}
