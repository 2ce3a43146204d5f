// Property paths that do not fit the 1,024-byte name buffers are refused, not cut: a cut path could name
// another property.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvgui/style/SWidget_Style.h"
#include "orvgui/stylesheet/SStyleSheet.h"
#include "orvgui/widget/SStyleApplicator.h"
#include "tests/support/TestFiles.h"

#include <gmock/gmock.h>

#include <string>

using namespace Orv;
using testing::HasSubstr;
using TestSupport::CapturedLog;

namespace {

class StylePathLimit : public GuiTest::GuiEnvironment {};

TEST_F(StylePathLimit, APathThatFillsTheBufferIsRefusedAndOneThatFitsIsRead) {
    SWidget_Style style;
    // "opacity" followed by dots: the first segment is "opacity" whatever the length, as long as it fits.
    const std::string fits = "opacity" + std::string(1023 - 7, '.');
    EXPECT_STREQ(SStyle::_GetFirstTrueName(&style, fits.c_str()), "m_Opacity");
    const std::string tooLong = fits + ".";
    const char* name = "";
    const std::string log = CapturedLog([&] { name = SStyle::_GetFirstTrueName(&style, tooLong.c_str()); });
    EXPECT_EQ(name, nullptr);
    EXPECT_THAT(log, HasSubstr("too long"));
}

TEST_F(StylePathLimit, AStyleSheetPropertyWithAnOverlongPathIsSkipped) {
    // A path cut at 1,023 bytes would read "opacity"; the whole path names nothing, so nothing may change.
    const std::string path = "opacity." + std::string(1100, 'x');
    SStyleSheet sheet;
    ASSERT_TRUE(sheet.deserialize(U8String(("SWidget { " + path + ": 0.25; opacity: 0.5; }").c_str()), nullptr));
    SWidget widget;
    GuiTest::Construct(&widget);
    const std::string log = CapturedLog([&] { SStyleApplicator::Apply(&widget, &sheet); });
    EXPECT_THAT(log, HasSubstr("longer than 1023 bytes"));
    EXPECT_FLOAT_EQ(widget.getStyle()->getOpacity(), 0.5f) << "the property that fits still applies";
}

} // namespace
