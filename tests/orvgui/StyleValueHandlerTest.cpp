// The eight style value handlers: what a sheet's values make of each value class, how two values blend,
// and the values that fit no form (calls without arguments included), which leave the value alone.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvapp/image/SImage.h"
#include "orvcore/geometry/SRectCornerF.h"
#include "orvcore/geometry/SRectF.h"
#include "orvcore/math/SColor.h"
#include "orvcore/math/SRotator.h"
#include "orvgui/style/SBackgroundSize.h"
#include "orvgui/style/SColorChart.h"
#include "orvgui/style/SRenderTransform.h"
#include "orvgui/style/STransitions.h"
#include "orvgui/stylesheet/SBackgroundSize_PropertyHandler.h"
#include "orvgui/stylesheet/SColorF_PropertyHandler.h"
#include "orvgui/stylesheet/SImage_PropertyHandler.h"
#include "orvgui/stylesheet/SRectCornerF_PropertyHandler.h"
#include "orvgui/stylesheet/SRectF_PropertyHandler.h"
#include "orvgui/stylesheet/SRenderTransform_PropertyHandler.h"
#include "orvgui/stylesheet/SRotator_PropertyHandler.h"
#include "orvgui/stylesheet/SStyleSheet.h"
#include "orvgui/stylesheet/STransitions_PropertyHandler.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <cmath>
#include <string>

using namespace Orv;
using GuiTest::Chart;
using TestSupport::CapturedLog;

namespace {

class StyleValueHandler : public GuiTest::GuiEnvironment {};

// The value groups a sheet gives for "x: <values>;".
SStylePropertyHandler::Groups Values(const char* values) {
    const std::string text = std::string("A { x: ") + values + "; }";
    SStyleSheet sheet;
    EXPECT_TRUE(sheet.deserialize(U8String(text.c_str()), nullptr)) << text;
    if (sheet.getObjects().empty()) {
        return {};
    }
    return sheet.getObjects()[0].properties[0].values;
}

template <typename T> T Parsed(SStylePropertyHandler* handler, const T& start, const char* values) {
    T value = start;
    handler->parse(&value, false, Values(values));
    return value;
}

} // namespace

TEST_F(StyleValueHandler, Rectangles) {
    struct Case {
        const char* values;
        SRectF rect;
    };
    const SRectF start(9, 9, 9, 9);
    const Case cases[] = {
        {"4", SRectF(4, 4, 4, 4)},       {"4 8", SRectF(4, 8, 4, 8)},       {"1 2 3", SRectF(1, 2, 3, 2)},
        {"1 2 3 4", SRectF(1, 2, 3, 4)}, {"1 2 3 4 5", SRectF(1, 2, 3, 4)}, {", 1", start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        const SRectF rect = Parsed(SRectF_PropertyHandler::Get(), start, c.values);
        EXPECT_EQ(rect.left, c.rect.left);
        EXPECT_EQ(rect.top, c.rect.top);
        EXPECT_EQ(rect.right, c.rect.right);
        EXPECT_EQ(rect.bottom, c.rect.bottom);
    }
    SRectF from(0, 10, 20, 30), to(10, 20, 30, 40), live;
    SRectF_PropertyHandler::Get()->interpolate(&live, &from, &to, false, 0.5f);
    EXPECT_EQ(live.left, 5.0f);
    EXPECT_EQ(live.bottom, 35.0f);
}

TEST_F(StyleValueHandler, CornerRadii) {
    struct Case {
        const char* values;
        float tl, tr, bl, br;
    };
    const Case cases[] = {
        {"5", 5, 5, 5, 5},
        {"1 2", 1, 2, 2, 1},
        {"1 2 3", 1, 2, 2, 3},
        {"1 2 3 4", 1, 2, 4, 3}, // clockwise: the fourth is the bottom left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        const SRectCornerF r = Parsed(SRectCornerF_PropertyHandler::Get(), SRectCornerF(0), c.values);
        EXPECT_EQ(r.top_left, c.tl);
        EXPECT_EQ(r.top_right, c.tr);
        EXPECT_EQ(r.bottom_left, c.bl);
        EXPECT_EQ(r.bottom_right, c.br);
    }
    SRectCornerF from(0), to(8), live;
    SRectCornerF_PropertyHandler::Get()->interpolate(&live, &from, &to, false, 0.25f);
    EXPECT_EQ(live.top_right, 2.0f);
}

TEST_F(StyleValueHandler, Colours) {
    const SColorF start(0.1f, 0.2f, 0.3f, 0.4f);
    struct Case {
        const char* values;
        SColorF color;
    };
    const Case cases[] = {
        {"rgba(255, 0, 0, 0.5)", SColorF(1, 0, 0, 0.5f)},
        {"rgb(255,0,0)", SColorF(1, 0, 0, 1)},
        {"RGB(0,255,0)", SColorF(0, 1, 0, 1)},
        {"rgb(255,0)", start},
        {"rgba(1,2,3)", start},
        {"red", SColorF::Red},
        {"RED", SColorF::Red},
        {"Transparent", SColorF::Transparent},
        {"#ffffff", SColorF(1, 1, 1, 1)},
        {"red blue", start},      // two values
        {"nothing", start},       // no such name
        {"x(red)", SColorF::Red}, // another call: its first argument
        {"x()", start},           // a call without arguments is no colour
        {"f()", start},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        const SColorF color = Parsed(SColorF_PropertyHandler::Get(), start, c.values);
        EXPECT_EQ(color, c.color);
    }
    // A chart name becomes a reference; blending from it starts at the chart's colour of the moment.
    Chart().registerColor("Test.Handler", SColorF(0, 0, 0, 1));
    const SColorF reference = Parsed(SColorF_PropertyHandler::Get(), start, "@Test.Handler");
    EXPECT_TRUE(SColorChart::IsReference(reference));
    EXPECT_EQ(reference, Chart().getColorRefFromName("Test.Handler"));
    SColorF to(1, 1, 1, 1), live;
    SColorF_PropertyHandler::Get()->interpolate(&live, const_cast<SColorF*>(&reference), &to, false, 0.5f);
    EXPECT_FALSE(SColorChart::IsReference(live));
    EXPECT_EQ(live, SColorF(0.5f, 0.5f, 0.5f, 1));
}

TEST_F(StyleValueHandler, BackgroundSizes) {
    const SBackgroundSize start(7, 7);
    EXPECT_EQ(Parsed(SBackgroundSize_PropertyHandler::Get(), start, "Cover"), SBackgroundSize(-4, -4));
    EXPECT_EQ(Parsed(SBackgroundSize_PropertyHandler::Get(), start, "100 auto"), SBackgroundSize(100, -1));
    EXPECT_EQ(Parsed(SBackgroundSize_PropertyHandler::Get(), start, "fill contain 3"), SBackgroundSize(-2, -3));
    EXPECT_EQ(Parsed(SBackgroundSize_PropertyHandler::Get(), start, ", 5"), start);
    // It jumps when the eased progress reaches 1, and back while an overshoot is below it again.
    SBackgroundSize from(1, 1), to(2, 2), live;
    for (const auto& [t, expected] :
         {std::pair{0.99f, from}, std::pair{1.0f, to}, std::pair{1.2f, to}, std::pair{0.9f, from}}) {
        SBackgroundSize_PropertyHandler::Get()->interpolate(&live, &from, &to, false, t);
        EXPECT_EQ(live, expected) << t;
    }
}

TEST_F(StyleValueHandler, Images) {
    TestSupport::TempDir dir;
    SBitmap bitmap;
    bitmap.resize(3, 2);
    bitmap.fillColor(SColor(10, 20, 30));
    const U8String path(dir.file("tile.png").c_str());
    ASSERT_TRUE(bitmap.writeToFile(path));

    SImage image;
    const std::string text = std::string("\"") + path.data() + "\"";
    SImage_PropertyHandler::Get()->parse(&image, false, Values(text.c_str()));
    EXPECT_EQ(image.getWidth(), 3u);
    // No path: a call without arguments, or no value at all.
    SImage untouched;
    SImage_PropertyHandler::Get()->parse(&untouched, false, Values("url()"));
    SImage_PropertyHandler::Get()->parse(&untouched, false, Values(", x"));
    EXPECT_EQ(untouched.getWidth(), 0u);

    // Pointer fields take what the installed loader gives; without one (the GUI application installs its
    // resource manager's) they stay.
    SImage_PropertyHandler::SetImageLoader(nullptr);
    SImage* pointer = nullptr;
    const std::string log = CapturedLog([&] { SImage_PropertyHandler::Get()->parse(&pointer, true, Values("a.png")); });
    EXPECT_THAT(log, testing::HasSubstr("no image loader"));
    EXPECT_EQ(pointer, nullptr);
    static SImage loaded;
    SImage_PropertyHandler::SetImageLoader([](const U8String&) { return &loaded; });
    SImage_PropertyHandler::Get()->parse(&pointer, true, Values("url(a.png)"));
    SImage_PropertyHandler::SetImageLoader(nullptr);
    EXPECT_EQ(pointer, &loaded);

    SImage* other = nullptr;
    SImage* live = nullptr;
    SImage_PropertyHandler::Get()->interpolate(&live, &other, &pointer, true, 0.5f);
    EXPECT_EQ(live, nullptr);
    SImage_PropertyHandler::Get()->interpolate(&live, &other, &pointer, true, 1.0f);
    EXPECT_EQ(live, &loaded);
}

TEST_F(StyleValueHandler, Rotations) {
    const SRotator start(9.0f);
    const SRotator one = Parsed(SRotator_PropertyHandler::Get(), start, "30");
    EXPECT_EQ(one.roll, 30.0f);
    EXPECT_EQ(one.pitch, 9.0f);
    const SRotator three = Parsed(SRotator_PropertyHandler::Get(), start, "1 2 3 4");
    EXPECT_EQ(three.yaw, 3.0f);
    SRotator from(0.0f), to(90.0f), live;
    SRotator_PropertyHandler::Get()->interpolate(&live, &from, &to, false, 0.5f);
    EXPECT_EQ(live.pitch, 45.0f);
}

TEST_F(StyleValueHandler, RenderTransforms) {
    const SRenderTransform start;
    const SRenderTransform moved = Parsed(SRenderTransform_PropertyHandler::Get(), start, "translate(0,-5) scale(0.9)");
    EXPECT_EQ(moved.m_translation, SVec3(0, -5, 0));
    EXPECT_EQ(moved.m_scale, SVec3(0.9f, 0.9f, 1));
    EXPECT_EQ(moved.m_pivot, start.m_pivot);
    // In a sheet one scale number scales the plane; in the text form it sets x only.
    EXPECT_EQ(Parsed(SRenderTransform_PropertyHandler::Get(), start, "scale(2)").m_scale, SVec3(2, 2, 1));
    SRenderTransform text;
    ASSERT_TRUE(text.fromString(U8String("scale(2)")));
    EXPECT_EQ(text.m_scale, SVec3(2, 1, 1));
    const SRenderTransform turned = Parsed(SRenderTransform_PropertyHandler::Get(), start,
                                           "rotator(1,2,3) pivot(0,0) plain nothing(1) scale(1,2,3,4)");
    EXPECT_EQ(turned.m_rotation, SRotator(1, 2, 3));
    EXPECT_EQ(turned.m_pivot, SVec3(0, 0, 0.5f));
    EXPECT_EQ(turned.m_scale, SVec3(1, 1, 1));

    SRenderTransform from, to, live;
    to.m_translation = SVec3(10, 20, 30);
    to.m_rotation = SRotator(0, 0, 90);
    to.m_scale = SVec3(3, 3, 3);
    SRenderTransform_PropertyHandler::Get()->interpolate(&live, &from, &to, false, 0.5f);
    EXPECT_EQ(live.m_translation, SVec3(5, 10, 15));
    EXPECT_EQ(live.m_rotation.yaw, 45.0f);
    EXPECT_EQ(live.m_scale, SVec3(2, 2, 2));
}

TEST_F(StyleValueHandler, RenderTransformTextReadsBack) {
    // Zero scales and pivots are written too, so the text gives back the same transform.
    SRenderTransform cases[4];
    cases[1].m_rotation.yaw = 45;
    cases[2].m_scale = SVec3(0, 0, 0);
    cases[2].m_pivot = SVec3(0, 0, 0);
    cases[3].m_translation = SVec3(1, -2, 3);
    cases[3].m_scale = SVec3(0, 2, 0);
    for (const SRenderTransform& transform : cases) {
        const U8String text = transform.toString();
        SCOPED_TRACE(text.data());
        SRenderTransform back;
        ASSERT_TRUE(back.fromString(text));
        EXPECT_EQ(back, transform);
    }
    EXPECT_STREQ(cases[0].toString().data(), "scale(1,1,1),pivot(0.5,0.5,0.5)");
    EXPECT_STREQ(cases[2].toString().data(), "scale(0,0,0),pivot(0,0,0)");
}

TEST_F(StyleValueHandler, TransitionLists) {
    STransitions list;
    list.m_propertys.append(STransitionProperty(U8String("stale"), 1.0f));
    STransitions_PropertyHandler::Get()->parse(&list, false,
                                               Values("opacity 0.3, background-color 0.2 0 EaseInQuad, w 1 2 "
                                                      "EaseInBack 0.5 extra, , f() 1"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_STREQ(list.m_propertys[0].m_property.data(), "opacity");
    EXPECT_EQ(list.m_propertys[0].m_duration, 0.3f);
    EXPECT_EQ(list.m_propertys[0].m_timing_function, EEasingFunction::EaseOutCubic);
    EXPECT_EQ(list.m_propertys[1].m_timing_function, EEasingFunction::EaseInQuad);
    EXPECT_EQ(list.m_propertys[1].m_duration, 0.2f);
    EXPECT_EQ(list.m_propertys[2].m_delay, 2.0f);
    EXPECT_EQ(list.m_propertys[2].m_discrete_threshold, 0.5f);
    // An unknown curve keeps the default one; the lookup says so.
    const std::string log = CapturedLog(
        [&] { STransitions_PropertyHandler::Get()->parse(&list, false, Values("width 1 0 EaseSideways")); });
    EXPECT_THAT(log, testing::HasSubstr("Item \"EaseSideways\" does not exist!"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.m_propertys[0].m_timing_function, EEasingFunction::EaseOutCubic);
    // A list does not animate.
    STransitions other;
    STransitions_PropertyHandler::Get()->interpolate(&list, &other, &other, false, 1.0f);
    EXPECT_EQ(list.size(), 1);
    EXPECT_TRUE(STransitions_PropertyHandler::Get()->isSupportTransition());
}
