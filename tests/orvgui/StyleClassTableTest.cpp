// The style classes against their tables: class records (name, reflection parent, creation by name), the
// reflected fields (order, index, type, style names, flags), the defaults, the invalidation each plain
// setter requests, and the changed defaults of the derived classes with their marks.

#include "tests/orvgui/GuiTestEnvironment.h"

#include "orvapp/image/SImage.h"
#include "orvcore/reflect/EFieldType.h"
#include "orvcore/reflect/SClass.h"
#include "orvcore/reflect/SClassFactory.h"
#include "orvcore/reflect/SField.h"
#include "orvgui/style/SAbstractSpinBox_Style.h"
#include "orvgui/style/SAbstractWindow_Style.h"
#include "orvgui/style/SBorder_Style.h"
#include "orvgui/style/SBox_Style.h"
#include "orvgui/style/SButtonBox_Style.h"
#include "orvgui/style/SButton_Style.h"
#include "orvgui/style/SControlWidget_Style.h"
#include "orvgui/style/SLabel_Style.h"
#include "orvgui/style/SMenuButton_Style.h"
#include "orvgui/style/SMenuWindow_Style.h"
#include "orvgui/style/SPopupWindow_Style.h"
#include "orvgui/style/SScaleBox_Style.h"
#include "orvgui/style/SSpinBox_Style.h"
#include "orvgui/style/SStackBox_Style.h"
#include "orvgui/style/SSvgIcon_Style.h"
#include "orvgui/style/SWarpBox_Style.h"
#include "orvgui/style/SWidget_Style.h"
#include "orvgui/style/SWindow_Style.h"

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

using namespace Orv;
using GuiTest::Chart;

namespace {

// Expected invalidation of each plain setter, compared with the window context's dirty flags;
// LayoutPaint is both flags together.
constexpr EInvalidFlag None = EInvalidFlag::None;
constexpr EInvalidFlag Paint = EInvalidFlag::Paint;
constexpr EInvalidFlag LayoutPaint = EInvalidFlag::Layout | EInvalidFlag::Paint;

// One property of a table. index -1: a member with accessors only (not reflected).
struct Row {
    // Expected reflected field name; the macro builds it as "m_" followed by the property name.
    const char* field;
    // Compared with the field's getIndex(). Rows with -1 are still checked for default and setter,
    // and must not be found by getDeclaredField.
    int index;
    // Compared with the field type's type_id(); unreflected rows pass 0, which is never read for
    // them.
    unsigned char typeId;
    // Checked against type_name() only when not null.
    const char* typeName; // reflected classes and enumerations
    // Comma-separated aliases in alias order, compared with AliasList; nullptr expects no aliases
    // at all.
    const char* styleNames;
    // Compared with getFlags() exactly as written.
    uint64_t flags;
    // Compared after the window's dirty flags are cleared, so it must match that setter's request
    // alone.
    EInvalidFlag setFlag; // what the plain setter asks for
    std::function<bool(SStyle&)> isDefault;
    std::function<void(SStyle&)> setOther; // plain setter with a value that is not the default
    std::function<bool(SStyle&)> isOther;
    // Reads the reflected field's address as the getter's value type and compares it with the
    // getter's result.
    std::function<bool(SStyle&, void*)> reflectedEqualsGetter;
};

// P is pasted into the getter, the setter and the "m_" field name, and each lambda casts the
// SStyle to C. The [=] capture copies the default and other values, so locals such as notSet and
// turned stay usable after the rows function returns. The last lambda strips const and reference
// from the getter's return type so the field memory can be read as a plain value.
#define STYLE_ROW(C, P, index, typeId, typeName, names, flags, setFlag, def, other)                                    \
    Row {                                                                                                              \
        "m_" #P, index, typeId, typeName, names, flags, setFlag,                                                       \
            [=](SStyle& s) { return static_cast<C&>(s).get##P() == (def); },                                           \
            [=](SStyle& s) { static_cast<C&>(s).set##P(other); },                                                      \
            [=](SStyle& s) { return static_cast<C&>(s).get##P() == (other); }, [](SStyle& s, void* address) {          \
                using Value = std::remove_cv_t<std::remove_reference_t<decltype(static_cast<C&>(s).get##P())>>;        \
                return *static_cast<Value*>(address) == static_cast<C&>(s).get##P();                                   \
            }                                                                                                          \
    }

using T = EFieldType;

// Rows of the base widget style in reflected order, indexes 0 to 23.
std::vector<Row> WidgetStyleRows() {
    using C = SWidget_Style;
    // An unset width or height reads as FLT_MIN; the other values 0 and 10 differ from it.
    const float notSet = FLT_MIN;
    // A 45 yaw makes this transform differ from the default-constructed one expected as default.
    SRenderTransform turned;
    turned.m_rotation.yaw = 45.0f;
    return {
        STYLE_ROW(C, Margin, 0, T::Class, "SRectF", "margin", 0, LayoutPaint, SRectF(0.0f), SRectF(2.0f)),
        STYLE_ROW(C, Padding, 1, T::Class, "SRectF", "padding", 0, LayoutPaint, SRectF(0.0f), SRectF(3.0f)),
        STYLE_ROW(C, HAlign, 2, T::Enum, "EHAlign", "horizontal-aligh,h-align", 0, LayoutPaint, EHAlign::Fill,
                  EHAlign::Right),
        STYLE_ROW(C, VAlign, 3, T::Enum, "EVAlign", "vertical-aligh,v-align", 0, LayoutPaint, EVAlign::Fill,
                  EVAlign::Bottom),
        STYLE_ROW(C, HClamp, 4, T::Enum, "EClamp", "horizontal-clamp,h-clamp", 0, LayoutPaint, EClamp::PositionAndSize,
                  EClamp::NoClamp),
        STYLE_ROW(C, VClamp, 5, T::Enum, "EClamp", "vertical-clamp,v-clamp", 0, LayoutPaint, EClamp::PositionAndSize,
                  EClamp::Position),
        STYLE_ROW(C, Width, 6, T::Float, nullptr, "width", 0, LayoutPaint, notSet, 0.0f),
        STYLE_ROW(C, Height, 7, T::Float, nullptr, "height", 0, LayoutPaint, notSet, 10.0f),
        STYLE_ROW(C, DefaultDesiredSize, 8, T::Class, "SVec2", "default-desired-size", 0, LayoutPaint,
                  SVec2(32.0f, 32.0f), SVec2(1.0f, 2.0f)),
        STYLE_ROW(C, FillRatio, 9, T::Float, nullptr, "fill-ratio", 0, LayoutPaint, 1.0f, 2.0f),
        STYLE_ROW(C, Fill, 10, T::Bool, nullptr, "fill", 0, LayoutPaint, false, true),
        STYLE_ROW(C, Visibility, 11, T::Enum, "EVisibility", "visibility", 0, LayoutPaint, EVisibility::Visible,
                  EVisibility::Hidden),
        STYLE_ROW(C, Enabled, 12, T::Bool, nullptr, "enable", 0, LayoutPaint, true, false),
        STYLE_ROW(C, Clip, 13, T::Enum, "EClipType", "clip", 0, LayoutPaint, EClipType::NoClip, EClipType::Mask),
        STYLE_ROW(C, ClipRadius, 14, T::Class, "SRectCornerF", "clip-radius", 0, LayoutPaint, SRectCornerF(0.0f),
                  SRectCornerF(4.0f)),
        STYLE_ROW(C, ClipMargin, 15, T::Class, "SRectF", "clip-margin", 0, LayoutPaint, SRectF(0.0f), SRectF(1.0f)),
        STYLE_ROW(C, CullingTest, 16, T::Bool, nullptr, "culling-test", 0, LayoutPaint, true, false),
        STYLE_ROW(C, Opacity, 17, T::Float, nullptr, "opacity", 0, Paint, 1.0f, 0.5f),
        STYLE_ROW(C, OverlayColor, 18, T::Class, "SColorF", "overlay-color", 0, Paint, SColorF::White, SColorF::Red),
        STYLE_ROW(C, RenderTransform, 19, T::Class, "SRenderTransform", "transform", 0, LayoutPaint, SRenderTransform(),
                  turned),
        STYLE_ROW(C, Perspective, 20, T::Float, nullptr, "perspective", 0, Paint, 0.0f, 800.0f),
        STYLE_ROW(C, PerspectiveOrigin, 21, T::Class, "SVec2", "perspective-origin", 0, Paint, SVec2(0.5f, 0.5f),
                  SVec2(0.0f, 1.0f)),
        STYLE_ROW(C, ZOrder, 22, T::Short, nullptr, "z-order", 0, LayoutPaint, int16_t{0}, int16_t{3}),
        STYLE_ROW(C, Popup, 23, T::Bool, nullptr, "popup", 0, LayoutPaint, false, true),
    };
}

std::vector<Row> ControlWidgetStyleRows() {
    using C = SControlWidget_Style;
    return {STYLE_ROW(C, Cursor, 0, T::Enum, "EWidgetCursor", "cursor", 0, None, EWidgetCursor::Default,
                      EWidgetCursor::Hand)};
}

// Rows of the border style; BackgroundImageTint has no style name, so its alias list must be
// empty.
std::vector<Row> BorderStyleRows() {
    using C = SBorder_Style;
    // Static, so the pointer the setter stores points to an object that lives for the whole run
    // and is the same on every call to Tables().
    static SImage image;
    return {
        STYLE_ROW(C, Border, 0, T::Class, "SRectF", "border", 0, LayoutPaint, SRectF(1.0f), SRectF(2.0f)),
        STYLE_ROW(C, BorderRadius, 1, T::Class, "SRectCornerF", "border-radius", 0, Paint, SRectCornerF(0.0f),
                  SRectCornerF(3.0f)),
        STYLE_ROW(C, BorderColor, 2, T::Class, "SColorF", "border-color", 0, Paint, Chart().m_BorderBorder,
                  SColorF::Blue),
        STYLE_ROW(C, BackgroundColor, 3, T::Class, "SColorF", "background-color,bk-color", 0, Paint,
                  Chart().m_BorderBackground, SColorF::Green),
        STYLE_ROW(C, BackgroundImage, 4, T::Class, "SImage", "background-image,bk-image", 4, Paint,
                  static_cast<SImage*>(nullptr), &image),
        STYLE_ROW(C, BackgroundSize, 5, T::Class, "SBackgroundSize", "background-size,bk-size", 0, Paint,
                  SBackgroundSize(-1, -1), SBackgroundSize(SBackgroundSize::Cover)),
        STYLE_ROW(C, BackgroundHAlign, 6, T::Enum, "EHAlign", "background-horizontal-align,bk-h-align", 0, Paint,
                  EHAlign::Left, EHAlign::Center),
        STYLE_ROW(C, BackgroundVAlign, 7, T::Enum, "EVAlign", "background-vertical-align,bk-v-align", 0, Paint,
                  EVAlign::Top, EVAlign::Center),
        STYLE_ROW(C, BackgroundRepeat, 8, T::Enum, "EBackgroundRepeat", "background-repeat,bk-repeat", 0, Paint,
                  EBackgroundRepeat::Repeat, EBackgroundRepeat::MirrorX),
        STYLE_ROW(C, BackgroundImageTint, 9, T::Bool, nullptr, nullptr, 0, Paint, false, true),
        STYLE_ROW(C, PaddingSize, 10, T::Enum, "EPaddingSize", "padding-size", 0, LayoutPaint, EPaddingSize::BorderBox,
                  EPaddingSize::NoBorder),
    };
}

std::vector<Row> LabelStyleRows() {
    using C = SLabel_Style;
    return {
        STYLE_ROW(C, FontSize, 0, T::UShort, nullptr, "font-size", 0, LayoutPaint, uint16_t{12}, uint16_t{20}),
        STYLE_ROW(C, Color, 1, T::Class, "SColorF", "color", 0, LayoutPaint, Chart().m_Text, SColorF::Red),
        STYLE_ROW(C, Shadow, 2, T::Class, "SColorF", "shadow", 0, LayoutPaint, SColorF::Transparent, SColorF::Black),
        STYLE_ROW(C, ShadowOffset, 3, T::Class, "SVec2", "shadow-offset", 0, LayoutPaint, SVec2(1.0f, 1.0f),
                  SVec2(2.0f, 2.0f)),
        STYLE_ROW(C, AutoWarp, 4, T::Bool, nullptr, "auto-warp", 0, LayoutPaint, false, true),
        STYLE_ROW(C, TextOverflow, 5, T::Enum, "ETextOverflow", "text-overflow", 0, LayoutPaint, ETextOverflow::Clip,
                  ETextOverflow::Ellipsis),
        STYLE_ROW(C, TextHAlign, 6, T::Enum, "ETextHAlign", "text-align,text-h-align", 0, LayoutPaint,
                  ETextHAlign::Left, ETextHAlign::Right),
        STYLE_ROW(C, TextVAlign, 7, T::Enum, "ETextVAlign", "text-vertical-align,text-v-align", 0, LayoutPaint,
                  ETextVAlign::Top, ETextVAlign::Bottom),
    };
}

std::vector<Row> ScaleBoxStyleRows() {
    using C = SScaleBox_Style;
    return {
        STYLE_ROW(C, IgnoreInheritedScale, 0, T::Bool, nullptr, "ignore-inherited-scale", 0, LayoutPaint, false, true),
        STYLE_ROW(C, Scale, 1, T::Float, nullptr, nullptr, 0, LayoutPaint, 1.0f, 2.0f),
    };
}

// Svg's class may not be registered; a row whose type name is unregistered is left out of the
// reflected-field checks, and later rows keep their own indexes.
std::vector<Row> SvgIconStyleRows() {
    using C = SSvgIcon_Style;
    return {
        STYLE_ROW(C, Svg, 0, T::Class, "SSvgImage", "svg", 4, Paint, static_cast<SSvgImage*>(nullptr),
                  reinterpret_cast<SSvgImage*>(0x1000)),
        STYLE_ROW(C, Color, 1, T::Class, "SColorF", "color", 0, Paint, Chart().m_Icon, SColorF::Gold),
    };
}

// Rows with index -1 are members with accessors only: checked for default and setter, and expected
// absent from the declared fields.
std::vector<Row> AbstractWindowStyleRows() {
    using C = SAbstractWindow_Style;
    return {
        STYLE_ROW(C, Shadow, 0, T::Enum, "EWindowShadowType", "shadow", 0, None, EWindowShadowType::Classic,
                  EWindowShadowType::Drop),
        STYLE_ROW(C, Frame, 1, T::Enum, "EWindowFrameType", "frame", 0, None, EWindowFrameType::Classic,
                  EWindowFrameType::NoFrame),
        STYLE_ROW(C, DisableOSWindowShowAnim, 2, T::Bool, nullptr, "disable-os-window-show-anim", 0, None, false, true),
        STYLE_ROW(C, AllowMinimize, 3, T::Bool, nullptr, "minimize-button", 0, LayoutPaint, true, false),
        STYLE_ROW(C, AllowMaximize, 4, T::Bool, nullptr, "maximize-button", 0, LayoutPaint, true, false),
        STYLE_ROW(C, AllowClose, 5, T::Bool, nullptr, "close-button", 0, LayoutPaint, true, false),
        STYLE_ROW(C, AllowFileDrop, 6, T::Bool, nullptr, "allow-file-drop", 0, LayoutPaint, false, true),
        STYLE_ROW(C, Resizable, 7, T::Bool, nullptr, "resizable", 0, LayoutPaint, true, false),
        STYLE_ROW(C, BackgroundColor, -1, 0, nullptr, nullptr, 0, LayoutPaint, Chart().m_WindowBackground,
                  SColorF::White),
        STYLE_ROW(C, Topmost, -1, 0, nullptr, nullptr, 0, LayoutPaint, false, true),
        STYLE_ROW(C, AutoSize, -1, 0, nullptr, nullptr, 0, LayoutPaint, false, true),
        STYLE_ROW(C, MinWindowSize, -1, 0, nullptr, nullptr, 0, None, SVec2(150.0f, 35.0f), SVec2(10.0f, 10.0f)),
        STYLE_ROW(C, MaxWindowSize, -1, 0, nullptr, nullptr, 0, None, SVec2(0.0f, 0.0f), SVec2(800.0f, 600.0f)),
    };
}

std::vector<Row> WindowStyleRows() {
    using C = SWindow_Style;
    return {
        STYLE_ROW(C, MaximizeTitleHeight, 0, T::Float, nullptr, "maximize-title-height", 0, LayoutPaint, 23.0f, 20.0f),
        STYLE_ROW(C, TitleHeight, 1, T::Float, nullptr, "minimize-title-height", 0, LayoutPaint, 25.0f, 30.0f),
        STYLE_ROW(C, Border, 2, T::Class, "SRectF", "border", 0, LayoutPaint, SRectF(1.1f), SRectF(2.0f)),
        STYLE_ROW(C, BorderRadius, 3, T::Class, "SRectCornerF", "border-radius", 0, LayoutPaint, SRectCornerF(5.0f),
                  SRectCornerF(1.0f)),
        STYLE_ROW(C, BorderColor, -1, 0, nullptr, nullptr, 0, LayoutPaint, Chart().m_WindowBorder, SColorF::Red),
        STYLE_ROW(C, ShadowColor, -1, 0, nullptr, nullptr, 0, Paint, Chart().m_WindowShadow, SColorF::Black),
        STYLE_ROW(C, BackgroundMargin, -1, 0, nullptr, nullptr, 0, LayoutPaint, SRectF(4.0f), SRectF(0.0f)),
        STYLE_ROW(C, DPI, -1, 0, nullptr, nullptr, 0, LayoutPaint, 1.0f, 2.0f),
        STYLE_ROW(C, SvgIcon, -1, 0, nullptr, nullptr, 0, LayoutPaint, static_cast<SSvgImage*>(nullptr),
                  reinterpret_cast<SSvgImage*>(0x2000)),
    };
}

// Every menu window row is unreflected, so this class must declare no fields of its own.
std::vector<Row> MenuWindowStyleRows() {
    using C = SMenuWindow_Style;
    return {
        STYLE_ROW(C, BorderColor, -1, 0, nullptr, nullptr, 0, LayoutPaint, Chart().m_MenuWindowBorder, SColorF::Red),
        STYLE_ROW(C, Border, -1, 0, nullptr, nullptr, 0, LayoutPaint, SRectF(1.1f), SRectF(3.0f)),
        STYLE_ROW(C, BorderRadius, -1, 0, nullptr, nullptr, 0, LayoutPaint, SRectCornerF(4.0f), SRectCornerF(0.0f)),
        STYLE_ROW(C, DividingLineColor, -1, 0, nullptr, nullptr, 0, LayoutPaint, Chart().m_MenuWindowDividingLine,
                  SColorF::Gray),
        STYLE_ROW(C, ShadowColor, -1, 0, nullptr, nullptr, 0, Paint, Chart().m_MenuWindowShadow, SColorF::Black),
    };
}

// Changed defaults of inherited properties: the value, and the mark a fluent setter with false leaves.
struct Changed {
    const char* field;
    // True when the fresh style's getter returns the changed default.
    std::function<bool(SStyle&)> holds;
};

// The lambda captures nothing, so the value expression, such as a Chart() lookup, is evaluated on
// each call.
#define CHANGED(C, P, value)                                                                                           \
    Changed {                                                                                                          \
        "m_" #P, [](SStyle& s) { return static_cast<C&>(s).get##P() == (value); }                                      \
    }

// One class under test: its registered name, the expected reflection parent name, two factories,
// its own rows and its changed inherited defaults.
struct ClassTable {
    const char* name;
    const char* parent;
    // Returns a new style; the caller takes ownership, as the unique_ptr and Construct uses show.
    std::function<SStyle*()> make;
    std::function<SWidget*()> makeWidget; // a widget whose live style is of the class
    std::vector<Row> rows;
    std::vector<Changed> changed;
};

// S supplies both factories. Empty rows mean the class must declare no fields, and empty changed
// means no inherited default is checked.
template <typename S>
ClassTable Table(const char* name, const char* parent, std::vector<Row> rows = {}, std::vector<Changed> changed = {}) {
    return ClassTable{name,
                      parent,
                      [] { return new S(); },
                      [] { return new GuiTest::StyledWidget<S>(); },
                      std::move(rows),
                      std::move(changed)};
}

// Each parent string must equal the name of the record's reflection parent. Classes listed without
// rows, such as SBox_Style and SStackBox_Style, must declare no fields.
std::vector<ClassTable> Tables() {
    return {
        Table<SWidget_Style>("SWidget_Style", "SStyle", WidgetStyleRows()),
        Table<SBox_Style>("SBox_Style", "SWidget_Style"),
        Table<SControlWidget_Style>("SControlWidget_Style", "SBox_Style", ControlWidgetStyleRows()),
        Table<SBorder_Style>("SBorder_Style", "SControlWidget_Style", BorderStyleRows()),
        Table<SButtonBox_Style>("SButtonBox_Style", "SBorder_Style", {},
                                {CHANGED(SButtonBox_Style, BackgroundColor, SColorF::Transparent),
                                 CHANGED(SButtonBox_Style, BorderColor, SColorF::Transparent),
                                 CHANGED(SButtonBox_Style, Border, SRectF(0.0f))}),
        Table<SButton_Style>("SButton_Style", "SButtonBox_Style", {},
                             {CHANGED(SButton_Style, BackgroundColor, Chart().m_ButtonBackground),
                              CHANGED(SButton_Style, BorderColor, Chart().m_ButtonBorder),
                              CHANGED(SButton_Style, Border, SRectF(0.0f)),
                              CHANGED(SButton_Style, BorderRadius, SRectCornerF(2.0f)),
                              CHANGED(SButton_Style, PaddingSize, EPaddingSize::NoBorder),
                              CHANGED(SButton_Style, Padding, SRectF(8.0f, 2.0f, 8.0f, 2.0f))}),
        Table<SMenuButton_Style>("SMenuButton_Style", "SButtonBox_Style", {},
                                 {CHANGED(SMenuButton_Style, BackgroundColor, SColorF::Transparent),
                                  CHANGED(SMenuButton_Style, Border, SRectF(0.0f))}),
        Table<SLabel_Style>("SLabel_Style", "SWidget_Style", LabelStyleRows()),
        Table<SStackBox_Style>("SStackBox_Style", "SWidget_Style"),
        Table<SWarpBox_Style>("SWarpBox_Style", "SWidget_Style"),
        Table<SScaleBox_Style>("SScaleBox_Style", "SWidget_Style", ScaleBoxStyleRows()),
        Table<SSvgIcon_Style>(
            "SSvgIcon_Style", "SBox_Style", SvgIconStyleRows(),
            {CHANGED(SSvgIcon_Style, HAlign, EHAlign::Center), CHANGED(SSvgIcon_Style, VAlign, EVAlign::Center)}),
        Table<SAbstractWindow_Style>("SAbstractWindow_Style", "SControlWidget_Style", AbstractWindowStyleRows()),
        Table<SWindow_Style>("SWindow_Style", "SAbstractWindow_Style", WindowStyleRows()),
        Table<SPopupWindow_Style>("SPopupWindow_Style", "SWindow_Style", {},
                                  {CHANGED(SPopupWindow_Style, AutoSize, true),
                                   CHANGED(SPopupWindow_Style, TitleHeight, 0.0f),
                                   CHANGED(SPopupWindow_Style, BorderRadius, SRectCornerF(4.0f)),
                                   CHANGED(SPopupWindow_Style, ClipRadius, SRectCornerF(3.0f)),
                                   CHANGED(SPopupWindow_Style, MinWindowSize, SVec2(0.0f, 0.0f))}),
        Table<SMenuWindow_Style>("SMenuWindow_Style", "SPopupWindow_Style", MenuWindowStyleRows(),
                                 {CHANGED(SMenuWindow_Style, BackgroundColor, Chart().m_MenuWindowBackground),
                                  CHANGED(SMenuWindow_Style, MinWindowSize, SVec2(0.0f, 0.0f)),
                                  CHANGED(SMenuWindow_Style, TitleHeight, 0.0f)}),
        Table<SAbstractSpinBox_Style>("SAbstractSpinBox_Style", "SBorder_Style", {},
                                      {CHANGED(SAbstractSpinBox_Style, Padding, SRectF(1.0f)),
                                       CHANGED(SAbstractSpinBox_Style, BorderRadius, SRectCornerF(2.0f)),
                                       CHANGED(SAbstractSpinBox_Style, BorderColor, Chart().m_SpinBoxBorder),
                                       CHANGED(SAbstractSpinBox_Style, Border, SRectF(1.0f)),
                                       CHANGED(SAbstractSpinBox_Style, BackgroundColor, Chart().m_SpinBoxBackground),
                                       CHANGED(SAbstractSpinBox_Style, PaddingSize, EPaddingSize::NoBorder)}),
        Table<SSpinBox_Style>("SSpinBox_Style", "SAbstractSpinBox_Style", {},
                              {CHANGED(SSpinBox_Style, BorderColor, Chart().m_SpinBoxBorder)}),
    };
}

// Joins alias names with commas in index order, giving an empty string for none, the format of
// Row::styleNames.
std::string AliasList(const SField* field) {
    std::string text;
    for (int i = 0; i < field->getAliasNameCount(); ++i) {
        text += (i == 0 ? "" : ",");
        text += field->getAliasName(i);
    }
    return text;
}

class StyleClassTable : public GuiTest::GuiEnvironment {};

} // namespace

TEST_F(StyleClassTable, RecordsFieldsDefaultsAndSetterFlags) {
    for (const ClassTable& table : Tables()) {
        SCOPED_TRACE(table.name);
        // Looks the class up by its registered name; a missing registration stops this table.
        SClass* record = SClassFactory::GetClass(table.name);
        ASSERT_NE(record, nullptr);
        // Every table names a parent, so a record without one fails here.
        ASSERT_NE(record->getParent(), nullptr);
        EXPECT_STREQ(record->getParent()->getName(), table.parent);

        // Created by class name, with the table's defaults.
        std::unique_ptr<SStyle> byName(dynamic_cast<SStyle*>(record->newInstance()));
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(byName->getClass(), record);

        // The reflected fields are the table's rows in order, nothing more.
        std::vector<const Row*> reflected;
        // Builds the expected declared list: rows with index 0 or more whose type name is null or
        // registered.
        for (const Row& row : table.rows) {
            // A field of a class that is not registered (the SVG image class comes with the SVG code) is
            // refused by the reflection system with a warning.
            const bool typeRegistered = row.typeName == nullptr || SClassFactory::IsClassExist(row.typeName);
            if (row.index >= 0 && typeRegistered) {
                reflected.push_back(&row);
            }
        }
        const SArray<SField*>& fields = record->getDeclaredFields();
        // The count must match exactly, so an extra declared field fails as well as a missing one.
        ASSERT_EQ(fields.size(), static_cast<int>(reflected.size()));
        for (size_t i = 0; i < reflected.size(); ++i) {
            const Row& row = *reflected[i];
            SCOPED_TRACE(row.field);
            // Positions count only the kept rows, while each field's own index is compared with
            // the row's index separately.
            const SField* field = fields[static_cast<unsigned>(i)];
            EXPECT_STREQ(field->getName(), row.field);
            EXPECT_EQ(field->getIndex(), row.index);
            EXPECT_EQ(field->getFlags(), row.flags);
            EXPECT_EQ(AliasList(field), row.styleNames != nullptr ? row.styleNames : "");
            EXPECT_EQ(field->type().type_id(), row.typeId);
            if (row.typeName != nullptr) {
                EXPECT_STREQ(field->type().type_name(), row.typeName);
            }
            // Each style name reaches the field through the record.
            for (int alias = 0; alias < field->getAliasNameCount(); ++alias) {
                // Each alias must resolve, through the class record, to this same field.
                EXPECT_EQ(record->getField(field->getAliasName(alias)), field);
            }
            // The reflected address holds what the getter returns.
            EXPECT_TRUE(row.reflectedEqualsGetter(*byName, field->getAddr(byName.get())));
        }

        // Every row, reflected or not, must read its default on a fresh instance.
        for (const Row& row : table.rows) {
            SCOPED_TRACE(row.field);
            EXPECT_TRUE(row.isDefault(*byName)) << "default";
            if (row.index < 0) {
                EXPECT_EQ(record->getDeclaredField(row.field), nullptr)
                    << "members outside the tables are not reflected";
            }
        }
        for (const Changed& changed : table.changed) {
            SCOPED_TRACE(changed.field);
            EXPECT_TRUE(changed.holds(*byName));
        }

        // The plain setters on the live style of a widget under a window: stored, pinned, invalidated.
        GuiTest::TestWindow window;
        GuiTest::Construct(&window);
        SWidget* widget = table.makeWidget();
        // The widget is constructed with a fresh style from the table; the assert below checks
        // that its live style has the table's class.
        GuiTest::Construct(widget, table.make());
        window.addWidget(widget);
        SStyle* live = widget->getStyleRaw();
        ASSERT_EQ(live->getClass(), record);
        for (const Row& row : table.rows) {
            SCOPED_TRACE(row.field);
            // Clearing before each setter makes getDirty show that setter's request alone; a None
            // row expects it to request nothing.
            window.context().clearDirty();
            row.setOther(*live);
            EXPECT_TRUE(row.isOther(*live));
            EXPECT_EQ(window.context().getDirty(), row.setFlag);
            // After a plain setter, the property must be found, modified and pinned, unlike the
            // changed defaults checked in the next test.
            const SStyle::ModifiedInfoReply mark = live->isPropertyModified(row.field, false);
            EXPECT_TRUE(mark.found && mark.modified && mark.pinned);
        }
        // Tears the widget down before the window leaves scope.
        widget->destroyAll(true);
    }
}

TEST_F(StyleClassTable, ChangedDefaultsCarryAnUnsetMark) {
    for (const ClassTable& table : Tables()) {
        SCOPED_TRACE(table.name);
        // A fresh style per table, never attached to a widget.
        std::unique_ptr<SStyle> style(table.make());
        for (const Changed& changed : table.changed) {
            SCOPED_TRACE(changed.field);
            // Changed defaults are found as properties but read as neither modified nor pinned.
            const SStyle::ModifiedInfoReply mark = style->isPropertyModified(changed.field, false);
            EXPECT_TRUE(mark.found);
            EXPECT_FALSE(mark.modified);
            EXPECT_FALSE(mark.pinned);
        }
        // A fresh instance has no pinned property at all.
        EXPECT_FALSE(style->hasPinnedProperty());
    }
}
